/*
 * Forks a child process that runs its own engine, and drives it over two pipes, one byte per
 * command and one byte per answer. The parent blocks in ask until the child has carried out the
 * step, so the steps of both users run in a fixed order. The child keeps one cursor row between
 * commands, so each command works on what the earlier ones left.
 */
#include "OtherUser.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

namespace enginetest {

using engine::Status;
using V = engine::Value;

OtherUser::OtherUser(const engine::EngineOptions& options, const engine::Credentials* credentials) {
  int toChild[2], toParent[2];
  if (pipe(toChild) != 0 || pipe(toParent) != 0) return;
  pid_ = fork();
  // Each side closes the pipe ends it doesn't use, as a read sees end of file only once no write
  // end is left open.
  if (pid_ == 0) {
    close(toChild[1]);
    close(toParent[0]);
    serve(options, credentials, toChild[0], toParent[1]);
    // Leaves without the exit handlers and static destructors copied from the test process.
    _exit(0);
  }
  close(toChild[0]);
  close(toParent[1]);
  in_ = toParent[0];
  out_ = toChild[1];
}

OtherUser::~OtherUser() {
  // With pid_ at -1, kill would signal every process it may.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(in_);
  close(out_);
}

char OtherUser::ask(char command) {
  char answer = 0;
  if (write(out_, &command, 1) != 1 || read(in_, &answer, 1) != 1) return 0;
  return answer;
}

void OtherUser::serve(const engine::EngineOptions& options, const engine::Credentials* credentials, int in, int out) {
  engine::Error err;
  std::unique_ptr<engine::Engine> e = engine::startEngine(options, err);
  std::unique_ptr<engine::Connection> c;
  std::unique_ptr<engine::Table> t;
  engine::Row row, written;
  // If a step fails, the loop still answers each command, without touching the table.
  bool ready = e && e->connect("TEST", credentials, c, err) == Status::Ok &&
               c->openTable("L", true, {}, t, err) == Status::Ok && t->first(row, err) == Status::Ok;
  for (char command; read(in, &command, 1) == 1;) {
    Status st = Status::Failed;
    if (ready) {
      switch (command) {
        case 'L':
          st = t->reread(row, row, err) == Status::Ok ? t->lock(row, err) : Status::Failed;
          break;
        case 'P':
        case 'W':
          st = t->update(row, {row.values[0], V::text("other")}, written, err);
          if (st == Status::Ok) row = written;
          // A failed write skips the unlock, so 'P' then keeps the lock.
          if (st == Status::Ok && command == 'P') st = t->unlock(row, err);
          break;
        case 'C':
          st = t->unlock(row, err);
          break;
        case 'R':
          st = t->reread(row, row, err);
          break;
      }
    }
    const char answer = st == Status::Ok ? 'o' : err.code == engine::code::kRecordLocked ? 'l' : 'f';
    if (write(out, &answer, 1) != 1) break;
  }
}

void SharedRowTest::SetUp() {
  EngineFixture::SetUp();
  // A skip or fatal failure in the base SetUp returns only from that function.
  if (IsSkipped() || HasFatalFailure()) return;
  create({"L", {field("ID", engine::FieldType::Int32), field("NEV", engine::FieldType::VarChar, 20)}, {"ID"}});
  table_ = open("L");
  row_ = insert(*table_, {V::integer(1), V::text("mine")});
}

}  // namespace enginetest
