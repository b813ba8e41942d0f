// The two files a scenario leaves: its timeline and the simulator's journal. Removed
// before the child runs, and again after a test that passed; kept for a look after one
// that failed.
#pragma once

#include <string>

namespace palpix::test {

struct ScenarioFiles {
    explicit ScenarioFiles(const std::string &name);
    ~ScenarioFiles();
    ScenarioFiles(const ScenarioFiles &) = delete;
    ScenarioFiles &operator=(const ScenarioFiles &) = delete;

    const std::string timeline;
    const std::string journal;
};

} // namespace palpix::test
