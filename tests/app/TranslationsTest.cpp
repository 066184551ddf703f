// Qt's own texts in the user's language: Qt's catalog (qt6-translations-l10n)
// is found and loaded, and the field edit's menu speaks it; the texts the
// program defines itself stay as they are.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>

#include "WindowFixture.h"
#include "app/QtTranslations.h"
#include "ui/controls/DBEdit.h"

namespace {

// The texts of the context menu `widget` opens, read while it is open.
QStringList ContextMenuTexts(QWidget& widget) {
  QStringList texts;
  QTimer::singleShot(0, [&] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      for (QAction* action : menu->actions())
        if (!action->isSeparator()) texts << action->text();
      menu->close();
    }
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), widget.mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(&widget, &event);
  return texts;
}

TEST(QtTranslations, QtsMenusAreHungarianInHungarian) {
  uitest::EnsureApplication();
  QWidget window;
  ui::TDBEdit edit(&window, "DBEdit1");
  window.show();
  const QStringList english = ContextMenuTexts(edit);
  EXPECT_EQ(english, QStringList({"&Undo", "Cu&t", "&Copy", "&Paste", "&Delete", "Select &All"}));

  ASSERT_TRUE(app::LoadQtTranslations(QLocale(QLocale::Hungarian, QLocale::Hungary)))
      << "Qt's Hungarian catalog is missing; scripts/install-deps installs qt6-translations-l10n";
  // Qt's own menus: the scroll bar's, the line edit's.
  EXPECT_EQ(QCoreApplication::translate("QScrollBar", "Scroll here"), QString::fromUtf8("Görgetés itt"));
  EXPECT_EQ(ContextMenuTexts(edit), QStringList({QString::fromUtf8("&Visszavonás"), QString::fromUtf8("&Kivágás"),
                                                 QString::fromUtf8("&Másolás"), QString::fromUtf8("&Beillesztés"),
                                                 QString::fromUtf8("Törlés"), QString::fromUtf8("Összes kijelölése")}));
  for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
    QCoreApplication::removeTranslator(translator);
    delete translator;
  }
}

}  // namespace
