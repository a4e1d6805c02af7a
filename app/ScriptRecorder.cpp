/*
 * Merges the source lines with generated commands in out_, walking copied_ once through the source
 * and holding frame counts back in pendingFrames_ until another line has to follow them.
 */
#include "app/ScriptRecorder.h"

#include <fstream>

namespace tiptoe {

void ScriptRecorder::CopyUpTo(int number) {
    while (copied_ + 1 < number && copied_ < static_cast<int>(source_.size())) out_.push_back(source_[copied_++]);
}

void ScriptRecorder::FlushFrames() {
    if (pendingFrames_ > 0) out_.push_back("frames " + std::to_string(pendingFrames_));
    pendingFrames_ = 0;
}

void ScriptRecorder::SourceLine(int number, bool copy) {
    FlushFrames();
    CopyUpTo(number);
    if (copied_ >= static_cast<int>(source_.size())) return;
    std::string text = source_[copied_++];
    if (copy) {
        out_.push_back(text);
        return;
    }
    size_t start = text.find_first_not_of(" \t");
    out_.push_back(text.substr(0, start) + "# " + text.substr(start));
}

void ScriptRecorder::Generated(const std::string& line) {
    if (line.starts_with("frames ")) {
        // "frames 2" followed by "frames 3" leaves 5 pending, written later as one "frames 5".
        pendingFrames_ += std::stoll(line.substr(7));
        return;
    }
    FlushFrames();
    out_.push_back(line);
}

void ScriptRecorder::Finish() {
    FlushFrames();
    CopyUpTo(static_cast<int>(source_.size()) + 1);
}

std::string ScriptRecorder::Text() const {
    std::string text;
    for (const auto& line : out_) text += line + "\n";
    return text;
}

bool ScriptRecorder::Write(const std::filesystem::path& file, std::string& error) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) out << Text();
    if (!out) {
        error = file.string() + ": cannot write the recording";
        return false;
    }
    return true;
}

}  // namespace tiptoe
