#include "app/Application.h"

#include <QFileInfo>
#include <QTimer>

#include "app/Boxes.h"
#include "app/Icon.h"
#include "app/LoginDialog.h"
#include "app/Messages.h"
#include "app/PasswordDialog.h"
#include "app/PointerFeedback.h"
#include "app/QtTranslations.h"
#include "data/locale/FormatSettings.h"
#include "data/session/Session.h"
#include "ui/Guard.h"
#include "ui/Registry.h"
#include "ui/Unit1.h"
#include "ui/WaitFeedback.h"

namespace app {
namespace {

ShowState& StartupShowState() {
  static ShowState state = ShowState::Normal;
  return state;
}

}  // namespace

// Every event is handled under a guard: a failure goes to the error box and
// the loop goes on with the next event.
class Application::GuardedApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (...) {
      ui::HandleFailure(std::current_exception());
      return true;
    }
  }
};

void Application::SetShowState(ShowState state) { StartupShowState() = state; }

Application::Application(int argc, char** argv)
    : qtArgc_(argc > 0 ? 1 : 0),
      qtArgv_{argc > 0 ? argv[0] : nullptr, nullptr},
      qt_(std::make_unique<GuardedApplication>(qtArgc_, qtArgv_)) {
  title_ = ApplicationTitle(QCoreApplication::applicationFilePath().toStdString());
  // On X11 the application name is the window class, which task bars show.
  QCoreApplication::setApplicationName(QString::fromStdString(title_));
  QApplication::setWindowIcon(ApplicationIcon());
  QApplication::setQuitOnLastWindowClosed(true);

  ui::RegisterBuiltInComponents();
  data::FormatSettings::Current() = data::FormatSettings::FromSystemLocale();
  LoadQtTranslations();
  ui::SetFailureHandler([this](std::exception_ptr failure) { ShowErrorBox(failure, title_); });
  data::Prompts prompts;
  prompts.login = AskLogin;
  prompts.tablePassword = AskTablePassword;
  prompts.engineStarting = EngineStarting;
  prompts.engineActivity = ui::EngineActivity;
  data::Session::Instance().SetPrompts(std::move(prompts));
  data::Session::Instance().SetEngineFactory(data::ProgramEngine());
}

Application::~Application() {
  ui::EndWaitFeedback();
  form_.reset();
  data::Session::Instance().Shutdown();
  ui::SetFailureHandler(nullptr);
}

void Application::CreateForm() {
  if (terminated_) return;
  try {
    form_ = std::make_unique<ui::TForm1>();
    Form1 = form_.get();
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    form_.reset();  // a failed constructor has already destroyed its components
    QApplication::restoreOverrideCursor();
    const std::string module = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
    ShowStartupFailureBox(StartupFailureText(DescribeFailure(failure, module)));
    ui::EndWaitFeedback();
    data::Session::Instance().Shutdown();
    terminated_ = true;
    exitCode_ = 1;
  }
}

void Application::Run() {
  if (terminated_ || !form_) return;
  // The task bar entry shows the application title, never the caption.
  form_->setWindowIconText(QString::fromStdString(title_));
  switch (StartupShowState()) {
    case ShowState::Maximized:
      form_->showMaximized();
      break;
    case ShowState::MinimizedNoActivate:
      form_->setAttribute(Qt::WA_ShowWithoutActivating);
      form_->showMinimized();
      break;
    case ShowState::Normal:
      form_->show();
      break;
  }
  const int code = QApplication::exec();
  // Closing: cursors close without posting, then the engine shuts down.
  ui::EndWaitFeedback();
  form_.reset();
  data::Session::Instance().Shutdown();
  terminated_ = true;
  exitCode_ = code;
}

}  // namespace app
