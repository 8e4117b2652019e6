#include "asn1/times.h"

#include <string_view>

namespace wrenfold::asn1 {

namespace {

class TTimeText {
public:
    explicit TTimeText(std::span<const std::uint8_t> in) : In_(in) {}

    bool AtEnd() const { return Pos_ == In_.size(); }
    bool Peek(char c) const { return Pos_ < In_.size() && In_[Pos_] == static_cast<std::uint8_t>(c); }
    bool PeekDigit() const { return Pos_ < In_.size() && In_[Pos_] >= '0' && In_[Pos_] <= '9'; }
    std::uint8_t Take() { return In_[Pos_++]; }

    // Two digits within [low, high], copied to `out`.
    bool Pair(int low, int high, std::string& out, int* value = nullptr) {
        if (In_.size() - Pos_ < 2) return false;
        const std::uint8_t a = In_[Pos_];
        const std::uint8_t b = In_[Pos_ + 1];
        if (a < '0' || a > '9' || b < '0' || b > '9') return false;
        const int number = (a - '0') * 10 + (b - '0');
        if (number < low || number > high) return false;
        Pos_ += 2;
        out += static_cast<char>(a);
        out += static_cast<char>(b);
        if (value != nullptr) *value = number;
        return true;
    }

private:
    std::span<const std::uint8_t> In_;
    std::size_t Pos_ = 0;
};

int DaysIn(int month, int year) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Z, or a sign and hh[mm] (hhmm for UTCTime); nothing is local time,
// which only GeneralizedTime has.
bool Zone(TTimeText& text, bool utc, std::string& out) {
    if (text.AtEnd()) return !utc;
    if (text.Peek('Z')) {
        text.Take();
        out += 'Z';
        return text.AtEnd();
    }
    if (!text.Peek('+') && !text.Peek('-')) return false;
    out += static_cast<char>(text.Take());
    if (!text.Pair(0, 23, out)) return false;
    if (text.AtEnd() && !utc) return true;
    out += ':';
    return text.Pair(0, 59, out) && text.AtEnd();
}

// Thh[:mm[:ss[.f...]]], minutes and seconds as the type allows them.
bool Clock(TTimeText& text, bool utc, std::string& out) {
    out += 'T';
    if (!text.Pair(0, 23, out)) return false;
    const bool minutes = utc || text.PeekDigit();
    if (!minutes) return true;
    out += ':';
    if (!text.Pair(0, 59, out)) return false;
    if (!text.PeekDigit()) return true;
    out += ':';
    // 60 is a leap second.
    if (!text.Pair(0, 60, out)) return false;
    if (utc || !(text.Peek('.') || text.Peek(','))) return true;
    text.Take();
    out += '.';
    if (!text.PeekDigit()) return false;
    while (text.PeekDigit()) out += static_cast<char>(text.Take());
    return true;
}

}  // namespace

bool DecodeTime(bool utc, std::span<const std::uint8_t> in, std::string& out) {
    out.clear();
    TTimeText text(in);
    int year = 0;
    if (utc) {
        int yy = 0;
        std::string two;
        if (!text.Pair(0, 99, two, &yy)) return false;
        year = yy >= 50 ? 1900 + yy : 2000 + yy;
        out += yy >= 50 ? "19" : "20";
        out += two;
    } else {
        int century = 0;
        int rest = 0;
        if (!text.Pair(0, 99, out, &century) || !text.Pair(0, 99, out, &rest)) return false;
        year = century * 100 + rest;
    }
    int month = 0;
    out += '-';
    if (!text.Pair(1, 12, out, &month)) return false;
    out += '-';
    if (!text.Pair(1, DaysIn(month, year), out)) return false;
    return Clock(text, utc, out) && Zone(text, utc, out);
}

}  // namespace wrenfold::asn1
