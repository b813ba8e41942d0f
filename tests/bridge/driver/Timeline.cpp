/*
 * Reads a text file into memory once and answers questions about it by how its lines start. The
 * searches share one zero-based numbering, so an index from find can start another find or bound a
 * Range. Matching is exact and anchored at the start of the line.
 */
#include "Timeline.h"

#include <fstream>

namespace palpix::test {

Timeline::Timeline(const std::string &path) {
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) lines_.push_back(line);
}

std::vector<std::string> Timeline::starting(const std::string &prefix) const {
    std::vector<std::string> found;
    for (const std::string &line : lines_)
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

int Timeline::find(const std::string &prefix, int from) const {
    for (int i = from; i < static_cast<int>(lines_.size()); ++i)
        if (lines_[i].rfind(prefix, 0) == 0) return i;
    return -1;
}

int Timeline::countIn(Range range, const std::string &prefix) const {
    int count = 0;
    for (int i = range.begin; i < range.end && i < static_cast<int>(lines_.size()); ++i)
        if (lines_[i].rfind(prefix, 0) == 0) ++count;
    return count;
}

std::string Timeline::missingInOrder(const std::vector<std::string> &prefixes) const {
    int at = 0;
    for (const std::string &prefix : prefixes) {
        const int found = find(prefix, at);
        if (found < 0) return prefix;
        // Steps past the match so that one line can't serve two entries: the same prefix given
        // twice needs two such lines.
        at = found + 1;
    }
    return "";
}

std::string Timeline::text() const {
    std::string all;
    for (const std::string &line : lines_) all += line + "\n";
    return all;
}

} // namespace palpix::test
