// Writes the program's 32 x 32 icon as a PNG file for the desktop's icon
// theme, from the very picture the program shows.
//   events-icon-png OUTPUT.png
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <cstdio>

#include "app/Icon.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
  QGuiApplication application(argc, argv);
  const QPixmap icon = app::ApplicationIcon().pixmap(32, 32);
  if (icon.size() != QSize(32, 32) || !icon.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
