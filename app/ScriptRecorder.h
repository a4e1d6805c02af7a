#pragma once
// The plain script of a run (--record FILE): what a route's authoring commands did, written out as the
// inputs and frames they applied, with every other line of the script copied as it was written (the
// "#!" line and the comments included). Replaying it gives the same run, frame for frame.
#include <filesystem>
#include <string>
#include <vector>

namespace tiptoe {

class ScriptRecorder {
public:
    /// `source`: the script's lines as written, the first at index 0.
    explicit ScriptRecorder(std::vector<std::string> source) : source_(std::move(source)) {}

    /// Replaces the first line ("#! ...") as written.
    void SetHeader(std::string line) {
        if (!source_.empty()) source_[0] = std::move(line);
    }
    /// Line `number` (1-based) of the script ran: the comments and blank lines before it are copied,
    /// then the line itself when `copy` is set; otherwise it shows as a comment above what it generates.
    void SourceLine(int number, bool copy);
    /// A plain command an authoring command ran in place of itself. Runs of "frames N" with nothing
    /// between them are joined.
    void Generated(const std::string& line);
    /// The script ended: the comments after its last command are copied.
    void Finish();

    std::string Text() const;
    /// Writes Text() to `file`; false with the reason in `error`.
    bool Write(const std::filesystem::path& file, std::string& error) const;

private:
    void CopyUpTo(int number);
    void FlushFrames();

    std::vector<std::string> source_;
    std::vector<std::string> out_;
    int copied_ = 0;  // source lines 1..copied_ are dealt with
    long long pendingFrames_ = 0;
};

}  // namespace tiptoe
