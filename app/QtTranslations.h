// Qt's own texts (its standard menus and dialog texts) in the user's
// language, from Qt's translation catalogs (Debian's qt6-translations-l10n).
#pragma once

#include <QLocale>

namespace app {

// Installs Qt's catalog for `locale` (the system's language by default);
// false when none is installed for it, and Qt's texts stay English.
bool LoadQtTranslations(const QLocale& locale = QLocale::system());

}  // namespace app
