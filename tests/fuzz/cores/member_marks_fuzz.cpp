// member_marks_fuzz.cpp -- the way linter and lminus reach their result:
// the distinct strings of the first list put into a MemberTable
// (findOrPut), each further list's strings looked up there (find) and
// marked (MemberMarks), and the members kept gathered (keepLeft); against
// std::set intersections and differences of the same lists.
//
// Input: the first byte chooses linter (odd) or lminus (even); the rest is
// split into lists at each byte 0x02 and each list into strings at each
// byte 0x01.  The first list is the members' list.
#include "lists/sorted_set_core.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using zv::sset::Key;
using List = std::vector<std::string>;

// The strings of the first list against those of another (the items of
// the members' keys are places in the first list).
struct Lists {
    const List *first;
    const List *second;
};

int CompareItems(const void *context, std::uint32_t a, std::uint32_t b)
{
    auto *lists = static_cast<const Lists *>(context);
    return zv::sset::compare((*lists->first)[a], (*lists->second)[b]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const bool intersect = data[0] & 1;
    std::vector<List> lists(1, List(1));
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0x02) {
            lists.emplace_back(1);
        } else if (data[i] == 0x01) {
            lists.back().emplace_back();
        } else {
            lists.back().back().push_back(static_cast<char>(data[i]));
        }
    }
    const List &first = lists[0];

    // The members, numbered in the order they first come.
    std::vector<std::uint32_t> room(zv::sset::MemberTable::slotsFor(first.size()));
    std::vector<Key> memberKeys(first.size());
    zv::sset::MemberTable table(room, memberKeys.data());
    std::vector<std::uint32_t> memberItems;
    Lists self{&first, &first};
    zv::sset::Tie selfTie{CompareItems, &self};
    for (std::size_t i = 0; i < first.size(); ++i) {
        Key key = zv::sset::makeKey(first[i], static_cast<std::uint32_t>(i));
        auto member = static_cast<std::uint32_t>(memberItems.size());
        if (table.findOrPut(key, member, zv::sset::hashOf(first[i], key), selfTie) ==
            zv::sset::MemberTable::kAbsent) {
            memberKeys[member] = key;
            memberItems.push_back(static_cast<std::uint32_t>(i));
        }
    }
    std::set<std::string> model(first.begin(), first.end());
    if (memberItems.size() != model.size()) {
        std::abort();
    }

    std::vector<std::uint32_t> markRoom(memberItems.size());
    zv::sset::MemberMarks marks(markRoom, intersect);
    for (std::size_t l = 1; l < lists.size(); ++l) {
        const List &list = lists[l];
        Lists pair{&first, &list};
        zv::sset::Tie tie{CompareItems, &pair};
        auto marking = marks.startList();
        for (std::size_t i = 0; i < list.size(); ++i) {
            Key key = zv::sset::makeKey(list[i], static_cast<std::uint32_t>(i));
            std::uint32_t member = table.find(key, zv::sset::hashOf(list[i], key), tie);
            if (member != zv::sset::MemberTable::kAbsent) {
                if (member >= memberItems.size() || first[memberItems[member]] != list[i]) {
                    std::abort();
                }
                marking.see(member);
            }
        }
        marks.endList(marking);
        std::set<std::string> held(list.begin(), list.end()), next;
        for (const auto &text : model) {
            if (held.contains(text) == intersect) {
                next.insert(text);
            }
        }
        model = next;
        if (marks.left() != model.size()) {
            std::abort();
        }
    }
    std::vector<std::uint32_t> kept = memberItems;
    kept.resize(marks.keepLeft(std::span<std::uint32_t>(kept)));
    std::set<std::string> got;
    for (std::uint32_t item : kept) {
        got.insert(first[item]);
    }
    if (got != model || kept.size() != model.size()) {
        std::abort();
    }
    return 0;
}
