// One run per session: the lock file beside the session, its holder's id for
// the one that finds it taken, the lock gone with a killed holder, the
// user's run folder when the session's folder takes no file, a separate lock
// per partition, and no planted symbolic link followed.
#include "platform/run_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/test_env.h"

namespace quarlen {
namespace {

namespace fs = std::filesystem;

// A child process that takes the lock, tells so through a pipe and waits to
// be killed.
class LockHolder {
public:
    explicit LockHolder(const TRunLockKey& key) {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            pid_t other = 0;
            auto lock = TRunLock::TryTake(key, &other);
            char answer = lock ? 'y' : 'n';
            (void)!::write(ready[1], &answer, 1);
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char answer = 0;
        EXPECT_EQ(::read(ready[0], &answer, 1), 1);
        ::close(ready[0]);
        locked_ = answer == 'y';
    }
    ~LockHolder() { Kill(); }
    void Kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
    pid_t Pid() const { return pid_; }
    bool Locked() const { return locked_; }

private:
    pid_t pid_ = 0;
    bool locked_ = false;
};

TEST(RunLock, ASecondTakerLearnsTheHolderAndTheLockGoesWithAKilledHolder) {
    test::ScratchDir dir;
    const TRunLockKey key{dir / "emp.uld", ""};
    LockHolder holder(key);
    ASSERT_TRUE(holder.Locked());
    pid_t found = 0;
    EXPECT_EQ(TRunLock::TryTake(key, &found), nullptr);
    EXPECT_EQ(found, holder.Pid());
    holder.Kill();
    auto lock = TRunLock::TryTake(key, &found);
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->File(), dir / ".emp.uld.lock");
    EXPECT_EQ(test::ReadFileBytes(lock->File()), std::to_string(::getpid()) + "\n");
}

TEST(RunLock, EachPartitionAndEachSessionHasItsOwnLock) {
    test::ScratchDir dir;
    pid_t found = 0;
    auto whole = TRunLock::TryTake({dir / "emp.uld", ""}, &found);
    auto part = TRunLock::TryTake({dir / "emp.uld", "3of8"}, &found);
    auto other = TRunLock::TryTake({dir / "dept.uld", ""}, &found);
    ASSERT_TRUE(whole && part && other);
    EXPECT_EQ(part->File(), dir / ".emp.uld.3of8.lock");
    EXPECT_EQ(TRunLock::TryTake({dir / "emp.uld", "3of8"}, &found), nullptr);
}

// /sys takes no new file, not even from root: the lock goes to the user's
// run folder, under a name of the session's full path.
TEST(RunLock, ASessionFolderThatTakesNoFileSendsTheLockToTheRunFolder) {
    pid_t found = 0;
    auto lock = TRunLock::TryTake({"/sys/kernel/emp.uld", ""}, &found);
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->File().parent_path(), RunLockFolder());
    EXPECT_EQ(lock->File().filename().string().substr(16), ".emp.uld.lock");
    auto other = TRunLock::TryTake({"/sys/kernel/mm/emp.uld", ""}, &found);
    ASSERT_TRUE(other);
    EXPECT_NE(other->File(), lock->File());
    EXPECT_EQ(fs::status(RunLockFolder()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(RunLock, APlantedSymbolicLinkIsNotFollowed) {
    test::ScratchDir dir;
    fs::create_symlink(dir / "victim", dir / ".emp.uld.lock");
    pid_t found = 0;
    EXPECT_THROW(TRunLock::TryTake({dir / "emp.uld", ""}, &found), std::runtime_error);
    EXPECT_FALSE(fs::exists(dir / "victim"));
}

}  // namespace
}  // namespace quarlen
