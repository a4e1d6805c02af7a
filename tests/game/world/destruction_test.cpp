// Destructible props: what breaks them (speed above strength, the player, worn-down health, a hit of
// real physics), what a break does to the intact look and the chunks, the self-break, reset and removal.
#include "game/world/destruction.h"

#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "engine/physics/Collision.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/world/BulletsDamage.h"

namespace tiptoe::testing {
namespace {

// Each test calls MakeProp first, then either passes hand-made collisions to OnCollisionEnter,
// which fixes the speed exactly, or lets the world run so that physics and the prop's own timers
// act.
class PropTest : public WorldTest {
protected:
    destruction* prop = nullptr;
    GameObject* vase = nullptr;
    GameObject* glaze = nullptr;
    GameObject* fx = nullptr;
    std::vector<GameObject*> chunks;

    /// A vase on a static floor: its own body, collider and renderer, a hiding part, an effect and
    /// three chunks side by side.
    void MakeProp(bool autoDestroy = false) {
        // The floor box is 1 high and centred at -0.5, so its top is at y = 0. The vase, also 1
        // high and centred at 0.5, stands exactly on it.
        GameObject* floor = world.CreateObject("Floor");
        floor->GetTransform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
        vase = Body("Vase", {0, 0.5f, 0}, {0.5f, 1, 0.5f}, false);
        vase->AddComponent<MeshRenderer>();
        glaze = world.CreateObject("Glaze", vase);
        // The glaze and the dust start inactive so that a later active state can only come from
        // the prop: the glaze on the first frame, the dust on a break.
        glaze->SetActive(false);
        fx = world.CreateObject("Dust", vase);
        fx->SetActive(false);
        prop = vase->AddComponent<destruction>();
        prop->AutoDestroy = autoDestroy;
        for (int i = 0; i < 3; ++i) {
            // The x positions come out as -0.3, 0 and 0.3. With chunks 0.2 wide that leaves gaps
            // of 0.1, so they do not overlap each other.
            GameObject* chunk = Body("Chunk" + std::to_string(i), {0.3f * i - 0.3f, 0.5f, 0}, Vec3(0.2f), false);
            chunk->SetParent(vase);
            chunk->SetActive(false);
            chunks.push_back(chunk);
            prop->Chunks.emplace_back(chunk);
        }
        prop->HidingObjs.emplace_back(glaze);
        prop->FX.Reset(fx);
        prop->onCrush.AddCall(Note("crushed"));
        // Must come after all the references are set: on this frame the prop shows the glaze and
        // records the chunk poses that the tests read.
        world.Frame(kFrame);  // first frame
    }
    // Fills in only the other object and the speed; the remaining fields keep their defaults.
    Collision Hit(GameObject* other, float speed) {
        Collision c;
        c.other = other;
        c.relativeSpeed = speed;
        return c;
    }
};

TEST_F(PropTest, FirstFrameShowsTheIntactLookAndKeepsTheChunkPoses) {
    MakeProp();
    EXPECT_TRUE(glaze->ActiveSelf());
    ASSERT_EQ(prop->ChunkPoses().size(), 3u);
    EXPECT_NEAR(prop->ChunkPoses()[2].Pos.x, 0.3f, 1e-5);
    EXPECT_EQ(prop->propState, PropState::Default);
}

TEST_F(PropTest, BreaksAboveStrengthNotAtIt) {
    MakeProp();
    // Five units away from the vase, the ball makes no contact of its own, so the two calls below
    // are the only hits from it.
    GameObject* ball = Body("Ball", {5, 0.5f, 0}, Vec3(0.3f), false);
    prop->OnCollisionEnter(Hit(ball, prop->strength));
    EXPECT_EQ(prop->propState, PropState::Default) << "exactly strength does not break it";
    prop->OnCollisionEnter(Hit(ball, prop->strength + 0.01f));
    EXPECT_EQ(prop->propState, PropState::Crushed);
    EXPECT_FALSE(glaze->ActiveSelf());
    EXPECT_TRUE(fx->ActiveSelf());
    EXPECT_FALSE(vase->GetComponent<MeshRenderer>()->Enabled());
    EXPECT_FALSE(vase->GetComponent<BoxCollider>()->Enabled());
    EXPECT_TRUE(vase->GetComponent<Rigidbody>()->isKinematic());
    for (GameObject* chunk : chunks) EXPECT_TRUE(chunk->ActiveSelf());
    // One entry also proves that the hook ran once, and not on the hit at exactly strength.
    EXPECT_EQ(HookJournal::lines, (std::vector<std::string>{"crushed"}));
    // The chunks fly: pushed back along their forward axis and spun.
    Run(0.2f);
    for (GameObject* chunk : chunks) {
        EXPECT_GT(chunk->GetTransform().Position().z, 0.05f) << chunk->Name();
        EXPECT_GT(glm::length(chunk->GetComponent<Rigidbody>()->AngularVelocity()), 0.1f) << chunk->Name();
    }
}

TEST_F(PropTest, ASlowBumpByThePlayerBreaksItAndHeWalksThroughThePieces) {
    MakeProp();
    prop->OnCollisionEnter(Hit(player, 0.5f));
    EXPECT_EQ(prop->propState, PropState::Crushed);
    Collider* body = player->GetComponent<Collider>();
    for (GameObject* chunk : chunks)
        EXPECT_TRUE(physics.IsCollisionIgnored(*chunk->GetComponent<Collider>(), *body)) << chunk->Name();

    GameObject* dog = Body("Dog", {5, 0.5f, 0}, Vec3(0.3f), false);
    // Without this reset the prop would still be Crushed from the player's bump, and the dog's hit
    // would prove nothing.
    prop->ResetIt();
    prop->OnCollisionEnter(Hit(dog, 0.5f));
    EXPECT_EQ(prop->propState, PropState::Default) << "a slow bump by anyone else does nothing";
}

TEST_F(PropTest, ProjectilesWearItDownAndTheThirdHitOfFortyBreaksIt) {
    MakeProp();
    GameObject* pellet = Body("Pellet", {5, 0.5f, 0}, Vec3(0.1f), false);
    // Two hits of 40 leave 20, so health starts at 100; the third takes it to -20. That last hit
    // is slow, which shows that health and not speed decides.
    pellet->AddComponent<BulletsDamage>()->Damage = 40;
    prop->OnCollisionEnter(Hit(pellet, 50.0f));
    prop->OnCollisionEnter(Hit(pellet, 50.0f));
    EXPECT_EQ(prop->Health, 20);
    EXPECT_EQ(prop->propState, PropState::Default) << "a projectile's speed never breaks it by itself";
    prop->OnCollisionEnter(Hit(pellet, 1.0f));
    EXPECT_EQ(prop->propState, PropState::Crushed);
    prop->ResetIt();
    EXPECT_EQ(prop->Health, -20) << "health is never restored";
    EXPECT_TRUE(glaze->ActiveSelf());
}

TEST_F(PropTest, AFastBallOfRealPhysicsBreaksIt) {
    MakeProp();
    GameObject* ball = world.CreateObject("Ball");
    // The ball's front is at z = -2.8 and the vase's near face at -0.25. At 12 units a second the
    // gap of 2.55 closes in about 0.21 s, well inside the 0.5 s run. With gravity off the ball
    // stays at the vase's mid height.
    ball->GetTransform().SetPosition({0, 0.5f, -3});
    ball->AddComponent<SphereCollider>()->SetRadius(0.2f);
    auto* rb = ball->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetVelocity({0, 0, 12});
    Run(0.5f);
    EXPECT_EQ(prop->propState, PropState::Crushed);
}

TEST_F(PropTest, DefaultsBreakItAfterTwoSecondsResetAfterFiveAndRemoveItAfterFifteen) {
    MakeProp(true);
    prop->AutoReset = true;
    // Reads as false once the vase is destroyed, when the raw pointers must no longer be used.
    Ref<GameObject> alive(vase);
    // Counting MakeProp's single frame, the checks fall at about 1.92 s (whole), 2.12 s (broken at
    // 2), 7.12 s (reset at 7), 16.92 s (still there) and 17.22 s (removed at 17). Changing one run
    // shifts all the later checks.
    Run(1.9f);
    EXPECT_EQ(prop->propState, PropState::Default);
    Run(0.2f);
    EXPECT_EQ(prop->propState, PropState::Crushed);
    Run(5.0f);
    EXPECT_EQ(prop->propState, PropState::Default) << "reset 5 s after the break";
    for (size_t i = 0; i < chunks.size(); ++i) {
        EXPECT_FALSE(chunks[i]->ActiveSelf());
        EXPECT_NEAR(glm::distance(chunks[i]->GetTransform().Position(), prop->ChunkPoses()[i].Pos), 0.0f, 0.01f)
            << "back where it started (the vase below it settles a little)";
    }
    EXPECT_FALSE(fx->ActiveSelf());
    EXPECT_TRUE(vase->GetComponent<BoxCollider>()->Enabled());
    Run(9.8f);
    EXPECT_TRUE(alive);
    Run(0.3f);
    EXPECT_FALSE(alive) << "removed 15 s after the break, reset or not";
}

}  // namespace
}  // namespace tiptoe::testing
