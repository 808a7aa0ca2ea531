/*
 * Converts between frame counts and time texts at the frame rates of a table indexed by code.
 * Texts are read by TimeTextToFrames into counts, by ParseTimecodeText (through SplitTimeFields)
 * into range-checked 16-bit fields and by TimeTextToBytes into range-checked bytes; counts are
 * written back as "mm:ss.ff" or "hh:mm:ss.ff". The writers count 24, 25 or otherwise 30 frames to
 * the second; at 29.97 a real count is scaled by 1/0.999 first, and EventTimeTextOfFrame tries
 * neighbouring texts so one reads back to the exact frame. NormalizeTimeEntry and
 * NormalizeTimeEntryForDoc tie reading, range checks and writing together for typed entries, and
 * the helpers clamp runaway numbers rather than let them wrap.
 */
#include "script/time_conversions.h"

#include "script/text_utils.h"
#include "script/value_parsers.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// Compared exactly: every rate but 24.0 and 25.0, 29.97 included, counts 30 nominal frames to the
// second in the written texts.
int NominalFramesPerSecond(double rate) {
    if (rate == 24.0)
        return 24;
    if (rate == 25.0)
        return 25;
    return 30;
}

// Truncates toward zero; counts beyond the range of long long (or not a number) are clamped,
// since only nonsense input produces them and a conversion must never be undefined.
long long TruncateCount(double x) {
    if (std::isnan(x))
        return 0;
    // 9e18 lies below the long long maximum of about 9.22e18, so the cast stays in range.
    constexpr double limit = 9.0e18;
    if (x >= limit)
        return static_cast<long long>(limit);
    if (x <= -limit)
        return -static_cast<long long>(limit);
    return static_cast<long long>(x);
}

struct MinSecFrames {
    long long minutes, seconds, frames;
};

// Example at d = 30: count 90061 stays 90061 within the hour of 108000, giving 50 minutes (50 ×
// 1800 = 90000), 61 left over, so 2 seconds and 1 frame. Hours are dropped here;
// FramesToTimecodeText works them out separately.
MinSecFrames SplitWithinHour(long long count, int d) {
    const long long t = count % (static_cast<long long>(d) * 3600);
    const long long r = t % (d * 60);
    return {t / (d * 60), r / d, r % d};
}

bool AllDigits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A digit run read as hhmmssff after padding to eight digits with leading zeros; only the
// last eight digits count.
double PackedDigitsToFrames(std::string_view digits, double rate) {
    // Example: "1234" pads to "00001234" and reads as 00:00:12.34, 12 seconds and 34 frames, 334
    // frames at 25. The frames field is not checked against the rate here, so 34 spills past a
    // second.
    std::string padded(digits);
    if (padded.size() < 8)
        padded.insert(0, 8 - padded.size(), '0');
    const std::string last = padded.substr(padded.size() - 8);
    const std::string timecode = last.substr(0, 2) + ':' + last.substr(2, 2) + ':' +
                                 last.substr(4, 2) + '.' + last.substr(6, 2);
    return TimeTextToFrames(timecode, rate);
}

// A decimal digit string as a count; runaway strings give a count far beyond any range.
double DigitsToCount(std::string_view digits) {
    // Called only on texts AllDigits accepted; an empty text gives 0.
    double value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        if (value > 1e12)
            return 1e12;
    }
    return value;
}

} // namespace

double FrameRateFromCode(std::uint16_t code) {
    // A code past the table's end takes the default code's entry instead of reading outside the
    // table.
    return kFrameRates[code < kFrameRates.size() ? code : kDefaultFrameRateCode].rate;
}

const char* FrameRateText(std::uint16_t code) {
    return kFrameRates[code < kFrameRates.size() ? code : kDefaultFrameRateCode].text;
}

double HmsfToFrames(std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds,
                    std::uint8_t frames, double rate) {
    // The uint8_t arguments promote to int, so hours * 3600 cannot overflow before the
    // multiplication by rate.
    return hours * 3600 * rate + minutes * 60 * rate + seconds * rate + frames;
}

double RoundHalfUp(double x) {
    // Beyond 2^52 every double is integral already (and inf or NaN stay as they are).
    if (!(std::fabs(x) < 4.0e15))
        return x;
    // The 4.0e15 bound keeps x * 10 within long long. The first decimal digit decides: 2.5 gives t
    // = 25 and ceil gives 3; 2.4 gives 24 and floor gives 2.
    const long long t = static_cast<long long>(x * 10);
    return (t % 10 < 5) ? std::floor(x) : std::ceil(x);
}

std::string TwoDigitText(long long value) {
    std::string text;
    unsigned long long magnitude;
    if (value < 0) {
        text += '-';
        // Subtracting in unsigned arithmetic gives the magnitude even of the smallest long long,
        // whose signed negation would overflow.
        magnitude = 0ULL - static_cast<unsigned long long>(value);
    } else {
        magnitude = static_cast<unsigned long long>(value);
    }
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    // Padded to at least two digits: 7 gives "07", -3 gives "-03", and 123 stays "123".
    if (digits.size() < 2)
        digits.insert(0, 2 - digits.size(), '0');
    return text + digits;
}

std::string FramesToMinSecText(double frames, double rate) {
    const int d = NominalFramesPerSecond(rate);
    // At 29.97 a real count is scaled up to the 30-per-second count the text shows. Example: 1798
    // / 0.999 ≈ 1799.8 rounds to 1800, which splits into 1 minute, 0 seconds, 0 frames:
    // "01:00.00". Counts of an hour or more lose their hours.
    if (rate == 29.97 && frames > d - 1)
        frames = static_cast<double>(TruncateCount(RoundHalfUp(frames / 0.999)));
    const MinSecFrames parts = SplitWithinHour(TruncateCount(frames), d);
    return TwoDigitText(parts.minutes) + ':' + TwoDigitText(parts.seconds) + '.' +
           TwoDigitText(parts.frames);
}

std::string FramesToTimecodeText(double frames, double rate) {
    const int d = NominalFramesPerSecond(rate);
    // Unlike FramesToMinSecText the scaled count is not rounded; the hours and the parts within
    // the hour both truncate it.
    if (rate == 29.97 && frames > 29)
        frames = frames / 0.999;
    const long long hours = TruncateCount(frames / (d * 3600.0));
    const MinSecFrames parts = SplitWithinHour(TruncateCount(frames), d);
    auto field = [](long long v) { return TwoDigitText(static_cast<std::uint16_t>(v)); };
    return field(hours) + ':' + field(parts.minutes) + ':' + field(parts.seconds) + '.' +
           field(parts.frames);
}

long long EventTimeFrame(std::string_view text, double rate) {
    return TruncateCount(RoundHalfUp(EventTimeToFrames(text, rate)));
}

std::string EventTimeTextOfFrame(long long frame, double rate) {
    constexpr long long kLastFrame = 65535;
    if (frame < 0 || frame > kLastFrame)
        return {};
    const int d = NominalFramesPerSecond(rate);
    // At 29.97 a text counts 30 frames to the second: the one FramesToMinSecText writes may
    // read back one frame off, and its neighbour is the one that names the frame then.
    long long nominal = frame;
    if (rate == 29.97 && frame > d - 1)
        nominal = TruncateCount(RoundHalfUp(static_cast<double>(frame) / 0.999));
    // Example at 29.97: frame 1798 gives nominal 1800 and the text "01:00.00", which reads back as
    // 60 × 29.97 = 1798.2 and rounds to 1798, so the first candidate is taken. When none of the
    // three reads back to the frame, the result is empty.
    for (const long long k : {nominal, nominal - 1, nominal + 1}) {
        if (k < 0)
            continue;
        const MinSecFrames parts = SplitWithinHour(k, d);
        std::string text = TwoDigitText(parts.minutes) + ':' + TwoDigitText(parts.seconds) + '.' +
                           TwoDigitText(parts.frames);
        const double count = EventTimeToFrames(text, rate);
        if (count <= static_cast<double>(kLastFrame) && TruncateCount(RoundHalfUp(count)) == frame)
            return text;
    }
    return {};
}

std::optional<std::array<std::string, 4>> SplitTimeFields(std::string_view text) {
    std::array<std::string, 4> fields; // hours, minutes, seconds, frames being filled
    int separators = 0;
    auto shiftLeft = [&fields] {
        fields[0] = std::move(fields[1]);
        fields[1] = std::move(fields[2]);
        fields[2] = std::move(fields[3]);
        fields[3].clear();
    };
    // Digits always go into the last slot and each separator shifts the slots left, so the fields
    // line up from the right: "1:02.15" ends as "", "1", "02", "15", and "12:30" as seconds 12 and
    // frames 30.
    for (char c : text) {
        // A '.' is refused after three colons or an earlier '.', and once one is seen no ':' may
        // follow.
        if (c == '.') {
            if (separators > 2)
                return std::nullopt;
            shiftLeft();
            separators = 3;
        } else if (c == ':') {
            if (separators == 3)
                return std::nullopt;
            shiftLeft();
            ++separators;
        } else if (IsNameWhiteSpace(c)) {
            continue;
        } else if (c >= '0' && c <= '9') {
            fields[3] += c;
        } else {
            return std::nullopt;
        }
    }
    // A bare number without a separator is refused; empty fields are read as 0 later.
    if (separators == 0)
        return std::nullopt;
    return fields;
}

int ParseTimecodeText(std::string_view text, std::uint16_t& hours, std::uint16_t& minutes,
                      std::uint16_t& seconds, std::uint16_t& frames) {
    // Returns 0 on success and 1 on failure; on a range failure the outputs have already been
    // written. Frames are limited to 29 whatever the rate.
    const auto split = SplitTimeFields(text);
    if (!split)
        return 1;
    const std::array<std::string, 4>& fields = *split;

    // A runaway field reads as the largest value, so it fails the range check below instead
    // of wrapping into range.
    auto value = [](const std::string& digits) -> std::uint16_t {
        unsigned long v = 0;
        for (char c : digits) {
            v = v * 10 + static_cast<unsigned long>(c - '0');
            if (v > 65535)
                return 65535;
        }
        return static_cast<std::uint16_t>(v);
    };
    hours = value(fields[0]);
    minutes = value(fields[1]);
    seconds = value(fields[2]);
    frames = value(fields[3]);
    if (hours > 23 || minutes > 59 || seconds > 59 || frames > 29)
        return 1;
    return 0;
}

double TimeTextToFrames(std::string_view text, double rate) {
    std::string_view rest = text;
    std::string_view framesField, secondsField, minutesField, hoursField;
    // Read from the right, with the part after the last '.' as frames: "12:30" has no frames, so
    // 30 is seconds and 12 minutes. Example: "01:02:03.04" at 25 gives 90000 + 3000 + 75 + 4 =
    // 93079. Nothing is range-checked here.
    if (const std::size_t dot = rest.rfind('.'); dot != std::string_view::npos) {
        framesField = rest.substr(dot + 1);
        rest = rest.substr(0, dot);
    }
    // Takes the field after the last ':' (or the whole rest when there is none).
    auto takeField = [&rest]() {
        std::string_view field;
        if (const std::size_t colon = rest.rfind(':'); colon != std::string_view::npos) {
            field = rest.substr(colon + 1);
            rest = rest.substr(0, colon);
        } else {
            field = rest;
            rest = {};
        }
        return field;
    };
    secondsField = takeField();
    minutesField = takeField();
    hoursField = rest;

    // Runaway digits clamp to the int range, so callers' range checks reject them.
    const long long hours = ReadLeadingInt(hoursField);
    const long long minutes = ReadLeadingInt(minutesField);
    const long long seconds = ReadLeadingInt(secondsField);
    const long long frames = ReadLeadingInt(framesField);
    return static_cast<double>(minutes * 60) * rate + static_cast<double>(hours * 3600) * rate +
           static_cast<double>(seconds) * rate + static_cast<double>(frames);
}

double EventTimeToFrames(std::string_view text, double rate) {
    return TimeTextToFrames(text, rate);
}

ByteString TimeTextToBytes(std::string_view text) {
    constexpr long kDot = -1;
    constexpr long kColon = -2;
    constexpr std::size_t kMaxTokens = 10;
    std::array<long, kMaxTokens> tokens{};
    std::size_t count = 0;
    // Tokens past the tenth are dropped without notice.
    auto push = [&](long token) {
        if (count < kMaxTokens)
            tokens[count++] = token;
    };

    bool inNumber = false;
    long number = 0;
    // Digits separated only by white space join into one number.
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            // Clamped: such a number is out of range for every field anyway.
            number = number > 1000000 ? number : number * 10 + (c - '0');
            inNumber = true;
        } else if (c == '.' || c == ':') {
            if (inNumber)
                push(number);
            inNumber = false;
            number = 0;
            push(c == '.' ? kDot : kColon);
        } else if (!IsNameWhiteSpace(c)) {
            return {};
        }
    }
    if (inNumber)
        push(number);

    enum class State { Frames, Seconds, Minutes, Hours };
    State state = State::Frames;
    std::optional<long> hours, minutes, seconds, frames;
    // The tokens are read from the last back. A ':' met before any '.' means the text has no
    // frames field: the number just read moves to seconds and frames become 0. Example: "12:30"
    // gives 00:12:30.00, while "1:02.15" gives 00:01:02.15.
    for (std::size_t i = count; i-- > 0;) {
        const long token = tokens[i];
        switch (state) {
        case State::Frames:
            if (token >= 0) {
                frames = token;
            } else if (token == kDot) {
                state = State::Seconds;
            } else {
                seconds = frames;
                frames = 0;
                state = State::Minutes;
            }
            break;
        case State::Seconds:
            if (token >= 0)
                seconds = token;
            else if (token == kColon)
                state = State::Minutes;
            else
                return {};
            break;
        case State::Minutes:
            if (token >= 0)
                minutes = token;
            else if (token == kColon)
                state = State::Hours;
            else
                return {};
            break;
        case State::Hours:
            if (token >= 0)
                hours = token;
            else
                return {};
            break;
        }
    }
    // Still in the Frames state means no separator was seen, so a bare number or an empty text is
    // refused.
    if (state == State::Frames)
        return {};
    const long h = hours.value_or(0), m = minutes.value_or(0), s = seconds.value_or(0),
               f = frames.value_or(0);
    // Missing fields count as 0, and frames are limited to 29 whatever the rate.
    if (h > 23 || m > 59 || s > 59 || f > 29)
        return {};
    return {static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(m),
            static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(f)};
}

std::string NormalizeTimeEntry(std::string_view text, double rate, int startOffset,
                               const TimeEntrySettings& settings) {
    // An empty text counts as all digits and so gives frame 0.
    const bool allDigits = AllDigits(text);
    double count;
    // With eventsInFrames the entry must be a plain frame count; otherwise a digit run is read as
    // packed hhmmssff and anything else as a time text. Example: "1234" at 25 gives 334 frames,
    // written as "00:13.09".
    if (settings.eventsInFrames) {
        if (!allDigits)
            return {};
        count = DigitsToCount(text);
    } else {
        count = allDigits ? PackedDigitsToFrames(text, rate) : TimeTextToFrames(text, rate);
    }
    if (settings.startTimecodeAdded)
        count -= startOffset;
    // The negated test rejects NaN as well as counts outside 0 to 65535.
    if (!(count >= 0 && count <= 65535))
        return {};
    // A frame count typed is that frame: at 29.97 the plain conversion's text is one off now
    // and then (and 65535 has no text the compiler takes).
    if (settings.eventsInFrames)
        return EventTimeTextOfFrame(static_cast<long long>(count), rate);
    return FramesToMinSecText(count, rate);
}

std::string NormalizeTimeEntryForDoc(std::string_view text, double rate) {
    const double count =
        AllDigits(text) ? PackedDigitsToFrames(text, rate) : TimeTextToFrames(text, rate);
    // A day or more is refused, so the written hours stay below 24.
    if (!(count >= 0 && count < 86400 * rate))
        return {};
    return FramesToTimecodeText(count, rate);
}
