// A warning logged once however often it comes up: a picture that fails to upload, or a font
// that fails to open, is asked for every frame.
#pragma once

#include <string>
#include <unordered_set>

#include "engine/log.h"

namespace engine {

class WarnOnce {
public:
    void operator()(const std::string& text) {
        if (warned_.insert(text).second)
            log::warn(text);
    }

private:
    std::unordered_set<std::string> warned_;
};

}  // namespace engine
