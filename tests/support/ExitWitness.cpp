// A host's own native library, loaded into the VM beside palpix (System.load, or
// -agentpath: for a JVM that a test starts): like a library that flushes a file as the
// process ends, it writes one line from an exit handler and one from a static destructor, to
// the file that PALPIX_EXIT_WITNESS names as it loads.
#include <jni.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

char path[4096]; // [bytes] the file's name, read as the library loads

void writeLine(const char *line) {
    if (path[0] == '\0') return;
    const int file = ::open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (file < 0) return;
    const ssize_t written = ::write(file, line, std::strlen(line));
    (void)written; // a line missing is what the test looks for
    ::close(file);
}

struct Witness {
    ~Witness() { writeLine("static destructor\n"); }
} witness;

void atExit() { writeLine("exit handler\n"); }

__attribute__((constructor)) void load() {
    const char *named = std::getenv("PALPIX_EXIT_WITNESS");
    if (named == nullptr || std::strlen(named) >= sizeof path) return;
    std::strcpy(path, named);
    std::atexit(atExit);
}

} // namespace

// Loaded as an agent, it needs nothing from the VM.
extern "C" JNIEXPORT jint JNICALL Agent_OnLoad(JavaVM *, char *, void *) { return JNI_OK; }
