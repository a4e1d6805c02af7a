// Components that belong to a subsystem while enabled: joining and leaving with the life cycle.
#include "engine/core/SubsystemMember.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace tiptoe {
namespace {

class Member;

class Roster : public Subsystem {
public:
    void Add(Member& m) {
        ++adds;
        if (std::find(members.begin(), members.end(), &m) == members.end()) members.push_back(&m);
    }
    void Remove(Member& m) { std::erase(members, &m); }
    std::vector<Member*> members;
    int adds = 0;
};

class Member : public SubsystemMember<Roster, Member> {};

TEST(SubsystemMember, BelongsWhileEnabledAndActive) {
    World world;
    Roster& roster = world.AddSubsystem(std::make_unique<Roster>());
    GameObject* parent = world.CreateObject("parent");
    GameObject* child = world.CreateObject("child");
    child->SetParent(parent);
    Member* a = parent->AddComponent<Member>();
    Member* b = child->AddComponent<Member>();
    EXPECT_EQ(roster.members, (std::vector<Member*>{a, b}));

    b->SetEnabled(false);
    EXPECT_EQ(roster.members, (std::vector<Member*>{a}));
    parent->SetActive(false);  // the object above switched off: everything below leaves
    EXPECT_TRUE(roster.members.empty());
    b->SetEnabled(true);  // enabled again, but under an inactive object: still out
    EXPECT_TRUE(roster.members.empty());
    parent->SetActive(true);
    EXPECT_EQ(roster.members, (std::vector<Member*>{a, b}));

    world.Destroy(child);
    world.Frame(0.01f);  // destruction happens at the end of the frame, after a disable
    EXPECT_EQ(roster.members, (std::vector<Member*>{a}));
}

TEST(SubsystemMember, WithoutTheSubsystemJoinsNothingAndJoinsLaterWhenInstalled) {
    World world;
    Member* on = world.CreateObject("on")->AddComponent<Member>();
    Member* off = world.CreateObject("off")->AddComponent<Member>();
    off->SetEnabled(false);
    GameObject* hidden = world.CreateObject("hidden");
    hidden->AddComponent<Member>();
    hidden->SetActive(false);
    on->SetEnabled(false);  // leaving a subsystem that is not there is no error
    on->SetEnabled(true);

    Roster& roster = world.AddSubsystem(std::make_unique<Roster>());
    Member::JoinEnabled(world, roster);
    EXPECT_EQ(roster.members, (std::vector<Member*>{on}));
    EXPECT_EQ(roster.adds, 1);
}

}  // namespace
}  // namespace tiptoe
