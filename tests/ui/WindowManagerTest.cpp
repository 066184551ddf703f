// The window under a real window manager (openbox on Xvfb, started by
// with-window-manager.sh): the outer size once the manager has drawn its
// frame, kept through minimising and restoring, and the open lookup list
// when the user drags the window by its title bar. The frame is read from
// the X server with xprop and xwininfo; the user's gestures are xdotool's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <functional>

#include "MissingInCi.h"
#include "QtWait.h"
#include "WindowFixture.h"
#include "data/cursor/Table.h"
#include "ui/controls/DBLookupComboBox.h"
#include "ui/controls/LookupList.h"

namespace {

constexpr int kWaitMs = 10000;

// Runs an X tool; its standard output.
QString RunTool(const QString& tool, const QStringList& arguments) {
  QProcess process;
  process.start(QStandardPaths::findExecutable(tool), arguments);
  if (!process.waitForFinished(kWaitMs)) {
    process.kill();
    process.waitForFinished();
    ADD_FAILURE() << tool.toStdString() << " did not end";
    return {};
  }
  EXPECT_EQ(process.exitCode(), 0) << tool.toStdString() << " " << arguments.join(' ').toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Handles events until `condition` holds; false when the time is up.
bool WaitFor(const std::function<bool()>& condition, int ms = kWaitMs) { return testsupport::WaitUntil(condition, ms); }

// The frame the manager has put around a window: left, right, top, bottom
// (empty while it has not said).
QList<int> FrameExtents(WId window) {
  const QString out = RunTool("xprop", {"-id", QString::number(window), "_NET_FRAME_EXTENTS"});
  const QRegularExpressionMatch m = QRegularExpression(R"(=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+))").match(out);
  if (!m.hasMatch()) return {};
  return {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt()};
}

// A number that xwininfo prints after `label`.
int Field(const QString& xwininfo, const QString& label) {
  return QRegularExpression(label + R"(:\s*(-?\d+))").match(xwininfo).captured(1).toInt();
}

// The window with the manager's frame around it, as the X server has it: the
// outermost ancestor below the root window, border included.
QRect OuterGeometry(WId window) {
  QString id = QString::number(window);
  for (int depth = 0; depth < 8; ++depth) {
    const QString tree = RunTool("xwininfo", {"-tree", "-id", id});
    const QString parent = QRegularExpression(R"(Parent window id:\s*(0x[0-9a-f]+))").match(tree).captured(1);
    const QString root = QRegularExpression(R"(Root window id:\s*(0x[0-9a-f]+))").match(tree).captured(1);
    if (parent.isEmpty() || parent == root) break;
    id = parent;
  }
  const QString info = RunTool("xwininfo", {"-id", id});
  const int border = Field(info, "Border width");
  return {Field(info, "Absolute upper-left X") - border, Field(info, "Absolute upper-left Y") - border,
          Field(info, "Width") + 2 * border, Field(info, "Height") + 2 * border};
}

QString Id(WId window) { return QString::number(window); }

class WindowManagerTest : public uitest::FormTest {
 protected:
  void SetUp() override {
    if (qEnvironmentVariable("EVENTS_TEST_WINDOW_MANAGER").isEmpty()) {
      SKIP_OR_FAIL_IN_CI("no window manager (run through with-window-manager.sh under xvfb-run)");
    }
    for (const char* tool : {"xprop", "xwininfo", "xdotool"}) {
      if (QStandardPaths::findExecutable(tool).isEmpty()) {
        SKIP_OR_FAIL_IN_CI(tool << " is not installed");
      }
    }
  }

  // Shows the window and waits until the manager has framed it.
  void ShowFramed() {
    CreateForm();
    ShowAndActivate();
    ASSERT_TRUE(WaitFor([&] { return !FrameExtents(Form().winId()).isEmpty(); })) << "no frame";
  }

  // Waits until the outer size is 605 x 395, the frame included.
  bool WaitForFittedOuterSize() {
    return WaitFor([&] { return OuterGeometry(Form().winId()).size() == QSize(605, 395); });
  }
};

TEST_F(WindowManagerTest, TheOuterSizeIsFittedOnceTheFrameIsKnownAndOnlyOnce) {
  ShowFramed();
  const WId window = Form().winId();
  const QList<int> frame = FrameExtents(window);
  ASSERT_TRUE(frame[0] + frame[1] > 0 || frame[2] + frame[3] > 0) << "the manager drew no frame";
  EXPECT_TRUE(WaitForFittedOuterSize()) << "outer " << OuterGeometry(window).width() << "x"
                                        << OuterGeometry(window).height();
  EXPECT_EQ(Form().size(), QSize(605 - frame[0] - frame[1], 395 - frame[2] - frame[3]));
  EXPECT_EQ(Form().frameGeometry().size(), QSize(605, 395));

  // The user makes the window smaller; minimising and restoring keep that.
  RunTool("xdotool", {"windowsize", "--sync", Id(window), "500", "300"});
  ASSERT_TRUE(WaitFor([&] { return Form().size() == QSize(500, 300); }));
  Form().showMinimized();
  ASSERT_TRUE(WaitFor([&] { return Form().isMinimized(); }));
  Form().showNormal();
  ASSERT_TRUE(WaitFor([&] { return Form().isVisible() && !Form().isMinimized(); }));
  QTest::qWait(500);
  EXPECT_EQ(Form().size(), QSize(500, 300));
}

TEST_F(WindowManagerTest, DraggingTheWindowByItsTitleBarClosesTheOpenListWithoutAcceptance) {
  ShowFramed();
  ASSERT_TRUE(WaitForFittedOuterSize());
  auto& box = dynamic_cast<ui::TDBLookupComboBox&>(*Form().FindComponent("DBLookupComboBox1"));
  auto& presentations = dynamic_cast<data::TTable&>(Form().FindComponent("Table2")->Component());
  const engine::Value before = box.KeyValue();
  box.setFocus(Qt::OtherFocusReason);
  QTest::keyClick(&box, Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(box.ListVisible());
  QTest::keyClick(&box, Qt::Key_Down);
  ASSERT_NE(box.List().Highlight(), before) << "the highlight should have moved";
  ASSERT_TRUE(WaitFor([&] { return box.List().isVisible(); }));

  // Press on the title bar (the manager takes the press) and drag.
  const WId window = Form().winId();
  const QRect outer = OuterGeometry(window);
  const QList<int> frame = FrameExtents(window);
  const QPoint grip(outer.x() + outer.width() / 3, outer.y() + frame[2] / 2);
  const QPoint was = Form().pos();
  RunTool("xdotool", {"mousemove", "--sync", QString::number(grip.x()), QString::number(grip.y())});
  RunTool("xdotool", {"mousedown", "1"});
  for (int step = 1; step <= 4; ++step) {
    QTest::qWait(50);
    RunTool("xdotool",
            {"mousemove", "--sync", QString::number(grip.x() + 15 * step), QString::number(grip.y() + 10 * step)});
  }
  QTest::qWait(50);
  RunTool("xdotool", {"mouseup", "1"});
  ASSERT_TRUE(WaitFor([&] { return Form().pos() != was; })) << "the window did not move";
  EXPECT_TRUE(WaitFor([&] { return !box.ListVisible() && !box.List().isVisible(); }, 2000));
  EXPECT_EQ(box.KeyValue(), before);
  EXPECT_EQ(presentations.State(), data::TDataSetState::Browse);
}

}  // namespace
