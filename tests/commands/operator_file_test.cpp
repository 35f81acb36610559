// Operator files: replaced whole or not at all, permissions kept, symbolic links followed to
// their target, and nothing but a regular file ever replaced.
#include "commands/operator_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

namespace qel::commands {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

class OperatorFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/qel-operator-files-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        fs::permissions(dir_, fs::perms::owner_all);
        fs::remove_all(dir_);
    }

    // Every name in the folder, sub-folders included: a temporary file left anywhere shows.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        AddNames(dir_, "", names);
        return names;
    }
    // Links are listed, never followed (some point nowhere, or in a loop).
    static void AddNames(const fs::path& folder, const std::string& prefix,
                         std::set<std::string>& names) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = prefix + entry.path().filename().string();
            names.insert(name);
            if (fs::is_directory(fs::symlink_status(entry.path())))
                AddNames(entry.path(), name + "/", names);
        }
    }

    fs::path dir_;
};

TEST_F(OperatorFileTest, ReplacesTheFileWholeAndLeavesNoTemporary) {
    const fs::path file = dir_ / "out.s";
    std::ofstream(file) << "old content that is longer";
    ASSERT_FALSE(WriteOperatorFile(file, std::string_view("new")));
    EXPECT_EQ(Contents(file), "new");
    EXPECT_EQ(Names(), std::set<std::string>{"out.s"});

    // A new file in a relative path: the folder is the current one.
    const fs::path before = fs::current_path();
    fs::current_path(dir_);
    EXPECT_FALSE(WriteOperatorFile("fresh.s", std::string_view("x")));
    fs::current_path(before);
    EXPECT_EQ(Contents(dir_ / "fresh.s"), "x");
}

TEST_F(OperatorFileTest, AnExistingFileKeepsItsPermissions) {
    for (const mode_t mode : {0600, 0640, 0444, 0755}) {
        const fs::path file = dir_ / ("kept" + std::to_string(mode));
        std::ofstream(file) << "old";
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        ASSERT_FALSE(WriteOperatorFile(file, std::string_view("new"))) << std::oct << mode;
        EXPECT_EQ(ModeOf(file) & 07777, mode) << std::oct << mode;
        EXPECT_EQ(Contents(file), "new");
    }
    // A new file gets what the umask allows of 0666.
    const mode_t mask = ::umask(022);
    ASSERT_FALSE(WriteOperatorFile(dir_ / "new", std::string_view("x")));
    ::umask(mask);
    EXPECT_EQ(ModeOf(dir_ / "new") & 07777, 0644u);
}

// A write that fails part-way (the file-size limit stops it after 1000 bytes): the old file
// stays as it was, no temporary file is left, and the fault names the path. Run in a child so
// that the limit never touches the test program's own files.
TEST_F(OperatorFileTest, AWriteThatFailsPartWayLeavesTheOldFileIntact) {
    const fs::path file = dir_ / "image.s";
    std::ofstream(file) << "the old image";
    const std::string big(4096, 'S');

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
        const auto fault = WriteOperatorFile(file, std::string_view(big));
        if (!fault) ::_exit(11);
        if (fault->kind != FileFault::Kind::kWriteFailed) ::_exit(12);
        if (fault->path != file) ::_exit(13);
        if (fault->reason != std::strerror(EFBIG)) ::_exit(14);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 limit, 11 no fault, 12 kind, 13 path, 14 reason";
    EXPECT_EQ(Contents(file), "the old image");
    EXPECT_EQ(Names(), std::set<std::string>{"image.s"});
}

// Paths that must never be replaced by a plain file. Each case makes its path in the folder;
// the check runs after the refusal.
struct RefusedCase {
    const char* name;
    std::function<fs::path(const fs::path& dir)> make;
    FileFault::Kind kind;
    std::function<bool(const fs::path& path)> unchanged;
};

bool IsFifo(const fs::path& p) {
    return S_ISFIFO(ModeOf(p));
}

fs::path MakeFifo(const fs::path& dir) {
    EXPECT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    return dir / "fifo";
}

fs::path MakeSocket(const fs::path& dir) {
    const fs::path path = dir / "sock";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    return path;
}

fs::path LinkTo(const fs::path& dir, const fs::path& target) {
    fs::create_symlink(target, dir / "link");
    return dir / "link";
}

TEST_F(OperatorFileTest, RefusesEverythingThatIsNotARegularFile) {
    using Kind = FileFault::Kind;
    const RefusedCase cases[] = {
        {"fifo", MakeFifo, Kind::kNotRegular, IsFifo},
        {"link to a fifo", [](const fs::path& d) { return LinkTo(d, MakeFifo(d)); },
         Kind::kNotRegular,
         [](const fs::path& p) { return fs::is_symlink(p) && IsFifo(fs::read_symlink(p)); }},
        {"socket", MakeSocket, Kind::kNotRegular,
         [](const fs::path& p) { return S_ISSOCK(ModeOf(p)); }},
        {"device", [](const fs::path&) { return fs::path("/dev/null"); }, Kind::kNotRegular,
         [](const fs::path& p) { return S_ISCHR(ModeOf(p)); }},
        {"link to a device", [](const fs::path& d) { return LinkTo(d, "/dev/full"); },
         Kind::kNotRegular,
         [](const fs::path& p) { return fs::is_symlink(p) && S_ISCHR(ModeOf("/dev/full")); }},
        {"folder",
         [](const fs::path& d) {
             fs::create_directory(d / "sub");
             return d / "sub";
         },
         Kind::kNotRegular, [](const fs::path& p) { return fs::is_directory(p); }},
        {"link loop",
         [](const fs::path& d) {
             fs::create_symlink("b", d / "a");
             fs::create_symlink("a", d / "b");
             return d / "a";
         },
         Kind::kWriteFailed, [](const fs::path& p) { return fs::is_symlink(p); }},
        {"missing folder", [](const fs::path& d) { return d / "missing" / "out.s"; },
         Kind::kWriteFailed, [](const fs::path& p) { return !fs::exists(p.parent_path()); }},
        {"no file name", [](const fs::path& d) { return d / ""; }, Kind::kNoName,
         [](const fs::path& p) { return fs::is_directory(p); }},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        const fs::path path = c.make(dir_);
        const auto before = Names();
        // The check made before a run finds the same, except a folder missing on the way.
        const auto checked = CheckOutputPath(path);
        if (std::string_view(c.name) == "missing folder") {
            EXPECT_FALSE(checked);
        } else {
            ASSERT_TRUE(checked);
            EXPECT_EQ(checked->kind, c.kind);
        }
        const auto fault = WriteOperatorFile(path, std::string_view("S70500000F10DB\r\n"));
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->kind, c.kind);
        EXPECT_EQ(fault->path, path);
        EXPECT_FALSE(fault->reason.empty());
        EXPECT_TRUE(c.unchanged(path));
        EXPECT_EQ(Names(), before);
    }
    // A new file and a regular file pass the check, which writes nothing.
    EXPECT_FALSE(CheckOutputPath(dir_ / "new.s"));
    EXPECT_FALSE(fs::exists(dir_ / "new.s"));
    ASSERT_FALSE(WriteOperatorFile(dir_ / "old.s", std::string_view("S70500000F10DB\r\n")));
    EXPECT_FALSE(CheckOutputPath(dir_ / "old.s"));
}

TEST_F(OperatorFileTest, ASymbolicLinkIsFollowedAndStays) {
    struct LinkCase {
        const char* name;
        fs::path link;      // relative to the folder
        fs::path pointsTo;  // as stored in the link
        fs::path target;    // the file that must hold the new bytes, relative to the folder
        bool targetExists;
    };
    const LinkCase cases[] = {
        {"relative", "out.s", "data/real.s", "data/real.s", true},
        {"from a sub-folder", "data/out.s", "../real.s", "real.s", true},
        {"absolute", "out.s", "", "data/real.s", true},  // pointsTo filled in below
        {"chain", "out.s", "hop", "data/real.s", true},
        {"dangling", "out.s", "data/new.s", "data/new.s", false},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
        if (c.targetExists) {
            std::ofstream(dir_ / c.target) << "old";
            ASSERT_EQ(::chmod((dir_ / c.target).c_str(), 0640), 0);
        }
        fs::path pointsTo = c.pointsTo;
        if (pointsTo.empty()) pointsTo = dir_ / c.target;
        if (pointsTo == "hop") fs::create_symlink("data/real.s", dir_ / "hop");
        fs::create_symlink(pointsTo, dir_ / c.link);
        const auto before = Names();

        ASSERT_FALSE(WriteOperatorFile(dir_ / c.link, std::string_view("new")));
        EXPECT_TRUE(fs::is_symlink(dir_ / c.link));
        EXPECT_EQ(fs::read_symlink(dir_ / c.link), pointsTo);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / c.target)));
        EXPECT_EQ(Contents(dir_ / c.target), "new");
        if (c.targetExists) {
            EXPECT_EQ(ModeOf(dir_ / c.target) & 07777, 0640u);
            EXPECT_EQ(Names(), before);
        } else {
            auto expected = before;
            expected.insert(c.target.string());
            EXPECT_EQ(Names(), expected);
        }
    }
}

TEST_F(OperatorFileTest, ReadsSmallRegularFilesOnlyUpToTheCap) {
    std::ofstream(dir_ / "five") << "12345";
    std::string error;
    EXPECT_EQ(ReadSmallFile(dir_ / "five", 5, error), "12345");
    EXPECT_FALSE(ReadSmallFile(dir_ / "five", 4, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(ReadSmallFile(dir_, 100, error));           // a folder
    EXPECT_FALSE(ReadSmallFile(dir_ / "none", 100, error));  // missing
    // A FIFO with no writer must not hold the reader.
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    EXPECT_FALSE(ReadSmallFile(dir_ / "fifo", 100, error));
}

}  // namespace
}  // namespace qel::commands
