// When another program changed the file a question of a save was about: while the question was
// up, or after the user's answer; and the words the question asked again then begins with.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct ChangedMeanwhile {
    const char* what;
    bool afterTheAnswer;
    std::string said;
};

// Both moments, for a file of `name`.
inline std::vector<ChangedMeanwhile> ChangedMeanwhileCases(const std::string& name) {
    return {{"while the question was up", false,
             name + " was changed by another program while the question was up.\n"},
            {"after the answer", true,
             name + " was changed by another program after your answer.\n"}};
}

} // namespace testing_support
