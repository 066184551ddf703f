#!/usr/bin/env bash
# Every path and code name the architecture map and the contributor guide
# mention is still in the tree, so the map does not rot when code moves.
set -uo pipefail
source "$(dirname "$0")/work-tree.sh"
CODE=(app data ui engine tools tests bench scripts desktop packaging)
# Names the documents use as examples of a convention, not as code.
EXAMPLES="kName"
missing=0
for doc in docs/ARCHITECTURE.md CONTRIBUTING.md; do
  while IFS= read -r token; do
    case "$token" in
      app/*|data/*|ui/*|engine/*|tools/*|tests/*|bench/*|scripts/*|packaging/*|desktop/*|docs/*)
        path="${token%/}"
        path="${path%%[ :(]*}"
        [[ "$path" == *[\*\<\>]* ]] && continue
        # engine/api.h and the like are include names: engine/include/engine/api.h.
        [ -e "$path" ] || [ -e "engine/include/$path" ] || { echo "$doc: no such path: $token"; missing=1; } ;;
      *)
        [[ "$token" =~ ^[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_~][A-Za-z0-9_]*)*$ ]] || continue
        [[ "$token" == *::* || "$token" =~ [a-z][A-Z] || "$token" =~ ^[A-Z][a-z]+[A-Z] ]] || continue
        case " $EXAMPLES " in *" $token "*) continue ;; esac
        # Each part of A::B::c must be a word of the code.
        for name in ${token//::/ }; do
          git grep -qw -e "$name" -- "${CODE[@]/%//}" || { echo "$doc: no code names $token"; missing=1; break; }
        done ;;
    esac
  done < <(grep -o '`[^`]*`' "$doc" | tr -d '`' | sort -u)
done
exit $missing
