// The interfaces for the control kinds that draw themselves, made when Qt
// first asks for one, and for the flag check box, whose grey state Qt's own
// would read as checked. Field edits and labels keep Qt's own, named by the
// window (ControlLabels.h).
#include <QAccessible>

#include "ui/accessibility/AccessibleCheckBox.h"
#include "ui/accessibility/AccessibleFactory.h"
#include "ui/accessibility/AccessibleLookupBox.h"
#include "ui/accessibility/AccessibleNavigator.h"

namespace ui {

namespace {

QAccessibleInterface* MakeInterface(const QString& className, QObject* object) {
  // Qt asks once per class of the object's hierarchy, the most derived first.
  if (className == QLatin1String(TDBNavigator::staticMetaObject.className()))
    return new AccessibleNavigator(static_cast<TDBNavigator*>(object));
  if (className == QLatin1String(TDBLookupComboBox::staticMetaObject.className()))
    return new AccessibleLookupBox(static_cast<TDBLookupComboBox*>(object));
  if (className == QLatin1String(TDBCheckBox::staticMetaObject.className()))
    return new AccessibleCheckBox(static_cast<TDBCheckBox*>(object));
  if (className == QLatin1String(LookupList::staticMetaObject.className()))
    return new AccessibleLookupList(static_cast<LookupList*>(object));
  return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces() { QAccessible::installFactory(MakeInterface); }

}  // namespace ui
