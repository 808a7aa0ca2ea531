/*
 * Each method first checks whether the line is open and the shared state's failure switches. On
 * failure it sets lastError_ to an errno code, and otherwise it appends a SerialRecord stamped
 * with the settings applied last. Reads take bytes from the queued input. The query methods of
 * RecordingState scan the records afterwards, so their answers follow call order.
 */
#include "tests/support/recording_serial_line.h"

#include <algorithm>
#include <cerrno>

namespace testing_support {

using platform::LineResult;
using platform::LineStatus;

// Only Write records count, in order; bytes read never appear here.
std::vector<RecordedByte> RecordingState::Written() const {
    std::vector<RecordedByte> out;
    for (const auto& r : records) {
        if (r.kind == SerialRecord::Kind::Write) {
            for (auto b : r.bytes) {
                out.push_back({b, r.settings.parity});
            }
        }
    }
    return out;
}

std::chrono::milliseconds RecordingState::TotalPause() const {
    std::chrono::milliseconds total{0};
    for (const auto& r : records) {
        if (r.kind == SerialRecord::Kind::Pause) {
            total += r.pause;
        }
    }
    return total;
}

std::size_t RecordingState::Count(SerialRecord::Kind kind) const {
    std::size_t n = 0;
    for (const auto& r : records) {
        n += r.kind == kind ? 1 : 0;
    }
    return n;
}

// A path is recorded with whatever settings were applied last, default ones before any Apply.
bool RecordingSerialLine::Open(const std::string& path) {
    if (state_->refuseOpen || path.empty()) {
        lastError_ = ENOENT;
        return false;
    }
    open_ = true;
    state_->records.push_back({SerialRecord::Kind::Open, path, settings_, {}, {}});
    return true;
}

// Closing a closed line records nothing, so Count(Close) counts real closings only.
bool RecordingSerialLine::Close() {
    if (open_) {
        open_ = false;
        state_->records.push_back({SerialRecord::Kind::Close, {}, settings_, {}, {}});
    }
    return true;
}

bool RecordingSerialLine::Apply(const platform::LineSettings& settings) {
    if (!open_ || state_->refuseApply) {
        lastError_ = EINVAL;
        return false;
    }
    settings_ = settings;
    state_->records.push_back({SerialRecord::Kind::Apply, {}, settings_, {}, {}});
    return true;
}

// This answers the last applied settings, never anything the test changes in the records.
bool RecordingSerialLine::ReadBack(platform::LineSettings& settings) {
    if (!open_) {
        lastError_ = EBADF;
        return false;
    }
    settings = settings_;
    return true;
}

LineResult RecordingSerialLine::Read(std::uint8_t* destination, std::size_t count,
                                     const platform::ReadTimeouts&) {
    LineResult result;
    if (!open_ || state_->hungUp) {
        lastError_ = EIO;
        result.status = LineStatus::Failed;
        return result;
    }
    std::vector<std::uint8_t> got;
    // Read never waits and ignores its time-outs. For example, asking 4 bytes with 3 queued
    // delivers 3, answers TimedOut and records one Read of 3 bytes. With nothing queued there is
    // no record.
    while (result.count < count && !state_->input.empty()) {
        destination[result.count++] = state_->input.front();
        got.push_back(state_->input.front());
        state_->input.pop_front();
    }
    if (!got.empty()) {
        state_->records.push_back({SerialRecord::Kind::Read, {}, settings_, got, {}});
    }
    result.status = result.count == count ? LineStatus::Ok : LineStatus::TimedOut;
    return result;
}

LineResult RecordingSerialLine::Write(const std::uint8_t* source, std::size_t count,
                                      std::chrono::milliseconds) {
    LineResult result;
    if (!open_ || state_->hungUp) {
        lastError_ = EIO;
        result.status = LineStatus::Failed;
        return result;
    }
    SerialRecord record{SerialRecord::Kind::Write, {}, settings_, {}, {}};
    // A roomPerWrite of 0 means no limit. For example, count 10 with roomPerWrite 4 gives room 4
    // and TimedOut, unless a failure below replaces the status.
    const std::size_t room =
        state_->roomPerWrite > 0 ? std::min(count, state_->roomPerWrite) : count;
    if (room < count) {
        result.status = LineStatus::TimedOut;
    }
    for (; result.count < room; ++result.count) {
        // The countdown stays at 0 once reached, so every later write fails at once. For example,
        // writesBeforeFailure 2 with count 5 records 2 bytes and answers Failed with count 2. At
        // -1 the countdown is never touched.
        if (state_->writesBeforeFailure == 0) {
            lastError_ = EIO;
            result.status = LineStatus::Failed;
            break;
        }
        if (state_->writesBeforeFailure > 0) {
            --state_->writesBeforeFailure;
        }
        record.bytes.push_back(source[result.count]);
    }
    if (!record.bytes.empty()) {
        state_->records.push_back(std::move(record));
    }
    return result;
}

bool RecordingSerialLine::Discard() {
    if (!open_) {
        lastError_ = EBADF;
        return false;
    }
    state_->input.clear();
    state_->records.push_back({SerialRecord::Kind::Discard, {}, settings_, {}, {}});
    return true;
}

bool RecordingSerialLine::QueueCounts(std::size_t& input, std::size_t& output) {
    if (!open_) {
        lastError_ = EBADF;
        return false;
    }
    input = state_->input.size();
    // Written bytes leave at once, so nothing ever waits in the output queue.
    output = 0;
    return true;
}

bool RecordingSerialLine::Pause(std::chrono::milliseconds duration) {
    // Recorded, not slept: the tests check the pauses without waiting for them.
    state_->records.push_back({SerialRecord::Kind::Pause, {}, settings_, {}, duration});
    // A pause is recorded even on a closed line. It answers false once StopRequested() is true.
    return !StopRequested();
}

} // namespace testing_support
