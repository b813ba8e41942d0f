#include "ScenarioFiles.h"

#include "ChildScenario.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace palpix::test {

ScenarioFiles::ScenarioFiles(const std::string &name)
    : timeline(outputPath(name) + ".timeline"), journal(outputPath(name) + ".journal") {
    std::remove(timeline.c_str());
    std::remove(journal.c_str());
}

// In a death-test child this never runs: the scenario ends the process first.
ScenarioFiles::~ScenarioFiles() {
    if (::testing::Test::HasFailure()) return;
    std::remove(timeline.c_str());
    std::remove(journal.c_str());
}

} // namespace palpix::test
