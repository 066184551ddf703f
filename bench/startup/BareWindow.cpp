// The reference for the program's start-up: a bare Qt window with the main
// window's caption, place and outer size (605 x 395 at 267, 173) and nothing
// in it.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Form1"));
  window.move(267, 173);
  window.resize(605, 395);
  window.show();
  return QApplication::exec();
}
