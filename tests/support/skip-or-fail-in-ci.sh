# The shell tests' side of MissingInCi.h, sourced: a test whose tools are
# missing names them and is skipped (exit 77), or fails under CI=true.
#   [ ${#missing[@]} -eq 0 ] || skip_or_fail_in_ci format-test "${missing[*]}"
skip_or_fail_in_ci() {
  echo "$1: missing $2 (scripts/install-deps installs them)"
  [ "${CI:-}" = "true" ] && exit 1
  exit 77
}
