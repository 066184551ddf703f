// The application object: title, icon, the guard around every event, the
// database prompts, and the life of the main window.
#pragma once

#include <QApplication>
#include <memory>
#include <string>

namespace ui {
class TForm1;
}

namespace app {

// How the main window is first shown.
enum class ShowState { Normal, Maximized, MinimizedNoActivate };

class Application {
 public:
  // Initialises the application. The program reads no command line: Qt is
  // handed the program name alone, so options such as -reverse, -style,
  // -stylesheet or -platform change nothing.
  Application(int argc, char** argv);
  ~Application();

  // Creates the main window Form1 (reading its description opens the
  // cursors). A failure shows the start-up failure box, destroys the
  // half-built window, shuts the engine down and sets exit code 1.
  void CreateForm();
  // Shows the window and runs the loop until it closes; then destroys the
  // window (cursors closed, unposted changes dropped) and shuts the engine down.
  void Run();
  int ExitCode() const { return exitCode_; }

  const std::string& Title() const { return title_; }
  ui::TForm1* MainForm() const { return form_.get(); }

  // The start-up show state. Linux launchers pass no show command, so it is
  // Normal unless set (tests set it).
  static void SetShowState(ShowState state);

 private:
  class GuardedApplication;
  // The argument list Qt keeps for the life of the application object.
  int qtArgc_ = 1;
  char* qtArgv_[2] = {nullptr, nullptr};
  std::unique_ptr<GuardedApplication> qt_;
  std::string title_;
  std::unique_ptr<ui::TForm1> form_;
  bool terminated_ = false;
  int exitCode_ = 0;
};

}  // namespace app
