/*
 * Creates the window, runs the event loop and returns the exit code; after a failed CreateForm,
 * Run returns at once.
 */
#include "app/Application.h"

int main(int argc, char* argv[]) {
  app::Application application(argc, argv);
  application.CreateForm();
  application.Run();
  return application.ExitCode();
}
