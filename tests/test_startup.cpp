// Start-up of the built game in a folder of its own: the three start-up failures, a normal end, and arguments.
#include "kit.h"

#include <SDL.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char *const GAME = LADORIX_BINARY_DIR "/ladorix";
const char *const ASSETS = LADORIX_SOURCE_DIR "/assets";

const char *const NO_SDL = "ERROR: Couldn't initialize SDL\n";
const char *const NO_TILES = "ERROR: Couldn't load tiles texture\n";
const char *const NO_FONT = "ERROR: Couldn't open font\n";

// A working folder for one run of the game, removed afterwards.
struct PlayFolder : KitFolder {
    PlayFolder() : KitFolder("startup") {}
    void copyAsset(const char *name) const { std::filesystem::copy_file(std::string(ASSETS) + "/" + name, file(name)); }
    void write(const char *name, const std::string &content) const { kitWriteFile(file(name), content); }
};

struct GameRun {
    bool ended;      // the process ended by itself (or after the polite termination request)
    int exitCode;    // its exit code, -1 when killed by a signal
    int signal;      // the signal that killed it, 0 when it exited
    std::string out; // everything written to standard output
    std::string err;
};

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, (size_t)n);
    }
    return text;
}

const double GAME_WALL_SECONDS = 300.0;
const char NOT_ENDED[] = ": the game did not finish within 300 s";

double now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// True once the process has its own handler for SIGTERM, which SDL installs when it starts and turns
// into a window-close event.
bool catchesTerm(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) {
            unsigned long long mask = strtoull(line.c_str() + 7, nullptr, 16);
            return (mask >> (SIGTERM - 1)) & 1u;
        }
    }
    return false;
}

// Runs the game in `folder` with the given video driver and arguments. With `terminate`, asks it to end
// (SIGTERM) once SDL is up. A run that has not ended after GAME_WALL_SECONDS is killed and reported as not
// ended: a game that waits for nothing, for a display or for sound never ends by itself, and the bound is far
// beyond what a loaded machine makes of a start (well under a second alone).
// What else a run may change: a video driver of none leaves SDL_VIDEODRIVER unset; display, when given,
// is the X display to use ("" unsets DISPLAY); a file size limit in bytes (0 or more) is set for the game.
struct RunOptions {
    const char *display = nullptr;
    long long fileSizeLimit = -1;
    bool homeInFolder = false; // HOME (and the runtime folder) is the play folder, fresh for every run
};

GameRun runGame(const PlayFolder &folder, const char *videoDriver, const std::vector<std::string> &args,
                bool terminate = false, const char *audioDriver = "dummy", const RunOptions &options = {}) {
    GameRun run = {false, -1, 0, "", ""};
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) {
        return run;
    }
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.path().c_str()) != 0) {
            _exit(126);
        }
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        close(out[0]);
        close(err[0]);
        if (videoDriver != nullptr) {
            setenv("SDL_VIDEODRIVER", videoDriver, 1);
        } else {
            unsetenv("SDL_VIDEODRIVER");
        }
        setenv("SDL_AUDIODRIVER", audioDriver, 1);
        if (options.display != nullptr && options.display[0] != '\0') {
            setenv("DISPLAY", options.display, 1);
        } else if (options.display != nullptr) {
            unsetenv("DISPLAY");
        }
        if (options.display != nullptr) {
            unsetenv("WAYLAND_DISPLAY");
            // A sanitizer build's leak check: SDL's look for a display loads D-Bus, which keeps memory to
            // the end by design.
            std::ofstream(folder.path() + "/lsan.supp") << "leak:libdbus-1.so\n";
            setenv("LSAN_OPTIONS", ("suppressions=" + folder.path() + "/lsan.supp").c_str(), 1);
        }
        if (options.homeInFolder) {
            setenv("HOME", folder.path().c_str(), 1);
            setenv("XDG_CONFIG_HOME", (folder.path() + "/.config").c_str(), 1);
            // The sound system's runtime folder, too, goes with the play folder.
            setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
        }
        if (options.fileSizeLimit >= 0) {
            struct rlimit limit = {(rlim_t)options.fileSizeLimit, (rlim_t)options.fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char *> argv = {const_cast<char *>(GAME)};
        for (const std::string &arg : args) {
            argv.push_back(const_cast<char *>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(GAME, argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        close(out[0]);
        close(err[0]);
        return run;
    }
    int status = 0;
    bool asked = false;
    double deadline = now() + GAME_WALL_SECONDS;
    while (true) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            run.ended = true;
            break;
        }
        if (now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        if (terminate && !asked && catchesTerm(pid)) {
            kill(pid, SIGTERM);
            asked = true;
        }
        usleep(10000);
    }
    if (run.ended && WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    }
    if (run.ended && WIFSIGNALED(status)) {
        run.signal = WTERMSIG(status);
    }
    run.out = readAll(out[0]);
    run.err = readAll(err[0]);
    close(out[0]);
    close(err[0]);
    return run;
}

// What a failure message tells of a run besides its code: the signal that killed it, and its standard error.
std::string details(const GameRun &run) {
    std::string text;
    if (run.signal != 0) {
        text += "\nkilled by signal " + std::to_string(run.signal) + " (" + strsignal(run.signal) + ")";
    }
    return text + "\nstderr: " + run.err;
}

// Arguments change nothing: every case runs once without and once with some.
const std::vector<std::vector<std::string>> ARGUMENT_SETS = {
    {}, {"palyak.txt"}, {"--help", "-v", "tiles.png", "font.ttf", "árvíztűrő tükörfúrógép"}};

TEST(Startup, FailuresPrintTheirLineAndEndWithTheirCode) {
    ASSERT_EQ(access(GAME, X_OK), 0) << GAME << " is not built";
    enum Files { NONE, FONT_ONLY, TILES_ONLY, BOTH, BROKEN_TILES, BROKEN_FONT, HALF_A_FONT };
    struct Case {
        const char *what;
        Files files;
        const char *driver;
        const char *out;
        int code;
    } cases[] = {
        {"empty folder", NONE, "dummy", NO_TILES, 2},
        {"font but no atlas", FONT_ONLY, "dummy", NO_TILES, 2},
        {"atlas that is not an image", BROKEN_TILES, "dummy", NO_TILES, 2},
        {"atlas but no font", TILES_ONLY, "dummy", NO_FONT, 3},
        {"font that is not a font", BROKEN_FONT, "dummy", NO_FONT, 3},
        // It opens, and then draws nothing.
        {"font cut in half", HALF_A_FONT, "dummy", NO_FONT, 3},
        {"no window, empty folder", NONE, "no-such-video-driver", NO_SDL, 1},
        {"no window, everything there", BOTH, "no-such-video-driver", NO_SDL, 1},
    };
    for (const Case &c : cases) {
        for (const std::vector<std::string> &args : ARGUMENT_SETS) {
            PlayFolder folder;
            ASSERT_FALSE(folder.path().empty());
            if (c.files == FONT_ONLY || c.files == BOTH || c.files == BROKEN_TILES) {
                folder.copyAsset("font.ttf");
            }
            if (c.files == TILES_ONLY || c.files == BOTH || c.files == BROKEN_FONT || c.files == HALF_A_FONT) {
                folder.copyAsset("tiles.png");
            }
            if (c.files == BROKEN_TILES) {
                folder.write("tiles.png", "not a picture\n");
            }
            if (c.files == BROKEN_FONT) {
                folder.write("font.ttf", std::string(300, 'x'));
            }
            if (c.files == HALF_A_FONT) {
                std::string font = kitReadFile(std::string(ASSETS) + "/font.ttf");
                folder.write("font.ttf", font.substr(0, font.size() / 2));
            }
            GameRun run = runGame(folder, c.driver, args);
            std::string label = std::string(c.what) + ", " + std::to_string(args.size()) + " arguments";
            ASSERT_TRUE(run.ended) << label << NOT_ENDED;
            EXPECT_EQ(run.out, c.out) << label << details(run);
            EXPECT_EQ(run.exitCode, c.code) << label << details(run);
        }
    }
}

TEST(Startup, TerminationRequestEndsTheMenuQuietlyWithCodeZero) {
    ASSERT_EQ(access(GAME, X_OK), 0) << GAME << " is not built";
    for (const std::vector<std::string> &args : ARGUMENT_SETS) {
        PlayFolder folder;
        ASSERT_FALSE(folder.path().empty());
        folder.copyAsset("tiles.png");
        folder.copyAsset("font.ttf");
        GameRun run = runGame(folder, "dummy", args, true);
        ASSERT_TRUE(run.ended) << args.size() << " arguments" << NOT_ENDED;
        EXPECT_EQ(run.out, "") << args.size() << " arguments";
        EXPECT_EQ(run.exitCode, 0) << args.size() << " arguments" << details(run);
    }
}

TEST(Startup, ASubsystemTheGameNeverUsesDoesNotStopIt) {
    ASSERT_EQ(access(GAME, X_OK), 0) << GAME << " is not built";
    // An audio driver that cannot start makes the full initialisation fail on this machine...
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "no-such-audio", 1);
    int everything = SDL_Init(SDL_INIT_EVERYTHING);
    SDL_Quit();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_LT(everything, 0) << "the full initialisation did not fail, so this test would show nothing";
    // ...but the game needs only video: it starts, shows its menu and ends normally.
    PlayFolder folder;
    ASSERT_FALSE(folder.path().empty());
    folder.copyAsset("tiles.png");
    folder.copyAsset("font.ttf");
    GameRun run = runGame(folder, "dummy", {}, true, "no-such-audio");
    ASSERT_TRUE(run.ended) << NOT_ENDED;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.exitCode, 0) << details(run);
}

// Where no display can be reached, SDL would fall back to a driver that shows nothing: the game must not
// wait there, invisible. A driver that the player chose is still honoured (the dummy driver of every test).
// The game is not asked to end: it ends by itself, and SDL_Quit has put SIGTERM back to its default by
// then, so a request would only race its end; a game that waited instead is killed at the deadline.
TEST(Startup, NoDisplayIsNoWindow) {
    ASSERT_EQ(access(GAME, X_OK), 0) << GAME << " is not built";
    // A local display number that no X server has taken: neither its socket nor its lock file exists.
    std::string unused;
    for (int number = 500; unused.empty() && number < 1000; number++) {
        std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
        if (access(socket.c_str(), F_OK) != 0 && access(lock.c_str(), F_OK) != 0) {
            unused = ":" + std::to_string(number);
        }
    }
    ASSERT_FALSE(unused.empty());
    for (const char *display : {"", unused.c_str(), "no-such-host:5"}) {
        PlayFolder folder;
        ASSERT_FALSE(folder.path().empty());
        folder.copyAsset("tiles.png");
        folder.copyAsset("font.ttf");
        RunOptions options;
        options.display = display;
        GameRun run = runGame(folder, nullptr, {}, false, "dummy", options);
        ASSERT_TRUE(run.ended) << "display '" << display << "' (the game waited for a window no one can see)"
                               << NOT_ENDED;
        EXPECT_EQ(run.out, NO_SDL) << "display '" << display << "'";
        EXPECT_EQ(run.exitCode, 1) << "display '" << display << "'" << details(run);
    }
}

// A file size limit must not kill the game: the sound system writes its settings at start-up when it
// finds none, and that write simply fails (PulseAudio's client also fails to size its shared memory, and
// says "ftruncate() failed: File too large"). With PulseAudio unreachable SDL_InitSubSystem fails; the
// termination request that ends each run may come at that very moment, and must still close the window.
TEST(Startup, FileSizeLimitDoesNotEndTheGame) {
    ASSERT_EQ(access(GAME, X_OK), 0) << GAME << " is not built";
    for (const char *audio : {"pulseaudio", "disk", "dummy"}) {
        PlayFolder folder;
        ASSERT_FALSE(folder.path().empty());
        folder.copyAsset("tiles.png");
        folder.copyAsset("font.ttf");
        RunOptions options;
        options.fileSizeLimit = 0;
        options.homeInFolder = true;
        GameRun run = runGame(folder, "dummy", {}, true, audio, options);
        ASSERT_TRUE(run.ended) << audio << NOT_ENDED;
        EXPECT_EQ(run.exitCode, 0) << audio << details(run);
    }
}

} // namespace
