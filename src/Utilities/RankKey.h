#pragma once

#include <QtGlobal>

// Where a ranking places one item of the list it ranked: the keys order the results (the
// smaller first), and the index names the item.
struct RankKey {
    // What is not yet known of the item: whether its text holds the needle (the key counts the
    // text's points until it is known); whether the item is a result at all without them; and
    // whether its text is ASCII only.
    enum : quint8 { textUnconfirmed = 1, nothingElse = 2, asciiText = 4 };

    qint64 first = 0;  // recent position (empty query) or the negated score
    qint64 second = 0; // order (empty query)
    int titleRank = 0;
    int index = 0; // in the ranked list; also keeps the order stable
    quint8 pending = 0;

    friend bool operator<(const RankKey& a, const RankKey& b) {
        if (a.first != b.first) return a.first < b.first;
        if (a.second != b.second) return a.second < b.second;
        if (a.titleRank != b.titleRank) return a.titleRank < b.titleRank;
        return a.index < b.index;
    }
};
