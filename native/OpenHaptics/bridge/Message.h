// The record in which commands come in from the host and reports go out to it.
#pragma once

#include "palpix/Words.h"

#include <cstdint>

// [bytes] with the NUL: the host checks its texts against the same limits.
constexpr int kCommandSize = palpix::words::kCommandSize;
constexpr int kArgsSize = palpix::words::kArgsSize;

// Texts are NUL-terminated modified UTF-8; only the bytes up to each NUL count.
struct Message {
    std::int32_t ID;
    char command[kCommandSize];
    char args[kArgsSize];
};

// Where a scene hands its reports. The message need only live until the call returns.
using MessageSink = void (*)(const Message *message);

// Fills a report: ID, then each text copied up to and including its NUL, never more
// than the field holds (a text too long is cut and still terminated).
// Not cleared first: the bytes after each NUL are left as they were.
inline void copyText(char *field, int size, const char *text) {
    int i = 0;
    for (; i < size - 1 && text[i] != '\0'; ++i) field[i] = text[i];
    field[i] = '\0';
}

inline void fillMessage(Message &message, std::int32_t id, const char *command, const char *args) {
    message.ID = id;
    copyText(message.command, kCommandSize, command);
    copyText(message.args, kArgsSize, args);
}
