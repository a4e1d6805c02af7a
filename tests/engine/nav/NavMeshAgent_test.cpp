/*
 * Walks a navigation agent through baked levels and checks where it ends up, how long it takes and
 * which way it faces. The shared fixture bakes the ramp house first and only then adds the agent,
 * so a mesh is there when a test asks for a destination. From there a test advances the world
 * frame by frame and reads the agent's transform and remaining distance back. The last test skips
 * that fixture and loads a level from scene text, whose surface component has to produce the mesh.
 */
#include "engine/nav/NavMeshAgent.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "tests/engine/nav/HouseFixture.h"

namespace tiptoe::test {
namespace {

class AgentTest : public HouseTest {
protected:
    NavMeshAgent* agent = nullptr;
    void SetUp() override {
        BuildHouse(Climb::Ramp);
        ASSERT_TRUE(Bake());
        GameObject* wife = world.CreateObject("Wife");
        wife->GetTransform().SetPosition(kDownstairs);
        agent = wife->AddComponent<NavMeshAgent>();
    }
    Vec3 Position() const { return agent->GetTransform().Position(); }
};

TEST_F(AgentTest, WalksUpstairsWithTheRemainingDistanceFalling) {
    ASSERT_TRUE(agent->SetDestination(kUpstairs));
    EXPECT_TRUE(agent->HasPath());
    EXPECT_FALSE(agent->PathPending());
    NavMeshPath path;
    navigation.Mesh()->CalculatePath(kDownstairs, kUpstairs, path);
    // The agent stands on the floor, the path starts on the mesh just above it.
    EXPECT_NEAR(agent->RemainingDistance(), path.Length(), 0.05f);

    float last = agent->RemainingDistance();
    int frames = 0;
    // The cap of 1200 frames is 20 seconds at 60 frames a second, so an agent that gets stuck
    // fails the test instead of hanging it.
    while (agent->HasPath() && frames < 60 * 20) {
        world.Step(1);
        ++frames;
        ASSERT_LE(agent->RemainingDistance(), last + 1e-4f) << "frame " << frames;
        last = agent->RemainingDistance();
    }
    EXPECT_FALSE(agent->HasPath());
    EXPECT_LT(glm::distance(Position(), kUpstairs), 0.1f);
    EXPECT_LT(agent->RemainingDistance(), 0.02f);
    // At 3.5 m/s, with a little time to speed up and slow down.
    const float seconds = frames / 60.0f;
    // Path length over 3.5 is the time at constant full speed. A path of 14 m would take 4 s, so
    // anything between 4 and 5.5 s would pass.
    EXPECT_GT(seconds, path.Length() / 3.5f);
    EXPECT_LT(seconds, path.Length() / 3.5f + 1.5f);
    // Facing the way it walked: along the last leg of the path.
    Vec3 leg = path.corners.back() - path.corners[path.corners.size() - 2];
    // Without the height the last leg is a pure heading, which is what an upright walker faces. A
    // dot product of 0.98 allows about 11 degrees of error.
    leg.y = 0;
    EXPECT_GT(glm::dot(agent->GetTransform().Forward(), glm::normalize(leg)), 0.98f);
    world.Step(30);
    EXPECT_LT(glm::distance(Position(), kUpstairs), 0.1f) << "it stays where it arrived";
}

TEST_F(AgentTest, StoppingDistanceEndsTheWalkEarly) {
    agent->stoppingDistance = 2.0f;
    // The goal is 10 m away in a straight line, so the walk ends after about 8 m, well within the
    // five seconds given.
    ASSERT_TRUE(agent->SetDestination({5, 0, -3}));
    world.Step(60 * 5);
    EXPECT_FALSE(agent->HasPath());
    EXPECT_NEAR(glm::distance(Position(), Vec3(5, 0, -3)), 2.0f, 0.1f);
}

TEST_F(AgentTest, HeldWhenStoppedDisabledOrPausedAndRePlansAfterAWarp) {
    ASSERT_TRUE(agent->SetDestination({5, 0, -3}));
    world.Step(30);
    const Vec3 here = Position();
    agent->SetIsStopped(true);
    world.Step(30);
    EXPECT_EQ(Position(), here);
    EXPECT_TRUE(agent->HasPath()) << "a stopped agent keeps its path";
    agent->SetIsStopped(false);
    world.GetTime().SetTimeScale(0.0f);
    world.Step(30);
    EXPECT_EQ(Position(), here) << "time scale 0 holds agents";
    world.GetTime().SetTimeScale(1.0f);

    // No new destination is set after this move. The agent still has to reach (5, 0, -3), although
    // its earlier route did not pass through this point.
    agent->GetTransform().SetPosition({0, 0, 3});  // moved by someone else
    world.Step(60 * 5);
    EXPECT_LT(glm::distance(Position(), Vec3(5, 0, -3)), 0.1f) << "it found the way from where it was put";

    agent->SetDestination({-5, 0, -3});
    agent->SetEnabled(false);
    EXPECT_FALSE(agent->HasPath()) << "disabling drops the path";
    world.Step(60);
    EXPECT_LT(glm::distance(Position(), Vec3(5, 0, -3)), 0.1f);
    agent->SetEnabled(true);
    EXPECT_TRUE(agent->Warp({-7, 2, 0}));
    EXPECT_NEAR(Position().y, 0.0f, 0.15f) << "warped onto the mesh";
    // The floor ends at z 5, so there is no mesh near z 90 to be put on.
    EXPECT_FALSE(agent->Warp({0, 0, 90}));
}

TEST_F(HouseTest, SurfaceInALevelFileBakesForItsAgents) {
    // The surface comes first: it bakes before the colliders after it are enabled.
    const char* text = R"({"name": "level", "objects": [
        {"name": "Nav", "components": [{"type": "NavMeshSurface", "fields": {"agentRadius": 0.3}}]},
        {"name": "Floor", "position": [0, -0.25, 0],
         "components": [{"type": "BoxCollider", "fields": {"size": [20, 0.5, 20]}}]},
        {"name": "Wall", "position": [0, 1, 0],
         "components": [{"type": "BoxCollider", "fields": {"size": [0.3, 2, 14]}}]},
        {"name": "Wife", "position": [-5, 0, 0],
         "components": [{"type": "NavMeshAgent", "fields": {"speed": 5, "stoppingDistance": 0.2}}]}
    ]})";
    std::string error;
    auto doc = ParseScene("level.json", text, error);
    ASSERT_TRUE(doc) << error;
    std::vector<std::string> errors;
    ASSERT_TRUE(world.Scenes().LoadNow(*doc, errors)) << errors[0];
    // Nothing here calls Bake; loading the surface component must have made the mesh.
    ASSERT_NE(navigation.Mesh(), nullptr);
    auto* wife = world.Find("Wife")->GetComponent<NavMeshAgent>();
    EXPECT_FLOAT_EQ(wife->speed, 5.0f);
    ASSERT_TRUE(wife->SetDestination({5, 0, 0}));
    // The wall covers z -7..7 and blocks the direct 10 m. Passing either end takes at least 2 *
    // sqrt(5² + 7²), about 17.2 m.
    EXPECT_GT(wife->RemainingDistance(), 12.0f) << "around the wall, not through it";
    world.Step(60 * 6);
    EXPECT_NEAR(glm::distance(wife->GetTransform().Position(), Vec3(5, 0, 0)), 0.2f, 0.1f);
}

}  // namespace
}  // namespace tiptoe::test
