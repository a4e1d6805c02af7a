// The item prefabs (content/prefabs/items/KIND.json), one per item kind, and the inventory's icon table:
// each prefab builds, carries what the interaction ray and the inventory look for, and its collider
// holds its whole model; each icon is a picture the game can read.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/App.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "game/core/ItemCategory.h"
#include "game/core/Layers.h"
#include "game/player/CurveMovement.h"
#include "game/player/Inventory.h"
#include "game/player/PickableItem.h"

namespace tiptoe {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh world with physics installed, and builds its prefabs from the real
// content folder.
class ItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAllTypes(TypeRegistry::Global());
        InstallPhysics(world);
    }
    // Loads one prefab and instantiates it in the fixture's world. A failed load records a test
    // failure with the loader's message and returns null, so callers assert on the pointer before
    // they use it.
    GameObject* Build(const std::string& path) {
        std::string error;
        auto prefab = world.Scenes().Prefabs().Load(path, error);
        EXPECT_TRUE(prefab) << error;
        return prefab ? world.Instantiate(*prefab) : nullptr;
    }
    World world;
};

TEST_F(ItemsTest, EveryKindHasAPrefabThatThePlayerCanPickAndThatHoldsItsModel) {
    MeshLibrary meshes(world.Scenes().ContentRoot());
    for (const char* name : EnumNames<ItemCategory>::names) {
        SCOPED_TRACE(name);
        GameObject* item = Build(std::string("prefabs/items/") + name + ".json");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Tag(), "pickableItem");
        EXPECT_EQ(item->Layer(), Layers::PickableItem);
        auto* pickable = item->GetComponent<PickableItem>();
        ASSERT_NE(pickable, nullptr);
        EXPECT_EQ(ItemCategoryName(pickable->itemType), name);
        EXPECT_EQ(pickable->indicationParticles.Get(), item->Find("Indication"));
        // Handed over, it flies on an arc above the straight line and lands upright at its size in the level.
        auto* curve = item->GetComponent<CurveMovement>();
        ASSERT_NE(curve, nullptr);
        EXPECT_TRUE(curve->isPosition && curve->isRotation && curve->isScale);
        EXPECT_GT(curve->directionFactor * curve->heightFactor * curve->animationCurve.Evaluate(0.5f), 0.2f);
        EXPECT_NEAR(curve->animationCurve.Evaluate(1.0f), 0.0f, 1e-4f) << "it lands on the spot, not above it";
        EXPECT_EQ(curve->targetScale, item->GetTransform().LocalScale());
        ASSERT_NE(item->GetComponent<Rigidbody>(), nullptr);
        auto* box = item->GetComponent<BoxCollider>();
        ASSERT_NE(box, nullptr);
        // Every vertex of the model lies in the collider (a little slack for rounding), and the model fills
        // it: nothing sticks out to pass through walls, and no empty box to bump into.
        Vec3 lo(1e9f), hi(-1e9f);
        for (MeshRenderer* r : item->Find("Model")->GetComponentsInChildren<MeshRenderer>()) {
            auto mesh = meshes.Get(r->mesh);
            ASSERT_TRUE(mesh) << r->mesh;
            const Mat4& m = r->GetTransform().LocalToWorld();
            for (const Vec3& p : mesh->positions) {
                Vec3 w = Vec3(m * Vec4(p, 1.0f));
                lo = glm::min(lo, w);
                hi = glm::max(hi, w);
            }
        }
        Vec3 boxLo = box->center() - box->size() * 0.5f, boxHi = box->center() + box->size() * 0.5f;
        EXPECT_TRUE(glm::all(glm::greaterThanEqual(lo, boxLo - 0.01f)) && glm::all(glm::lessThanEqual(hi, boxHi + 0.01f)))
            << "the model sticks out of its collider";
        EXPECT_GT((hi - lo).x * (hi - lo).y * (hi - lo).z,
                  0.2f * box->size().x * box->size().y * box->size().z);
        EXPECT_GE(lo.y, -0.01f) << "an item stands on its origin";
        world.Destroy(item);
    }
}

TEST_F(ItemsTest, TheInventoryHasAReadableIconForEveryKind) {
    GameObject* table = Build("prefabs/inventory.json");
    ASSERT_NE(table, nullptr);
    auto* inventory = table->GetComponent<Inventory>();
    ASSERT_NE(inventory, nullptr);
    std::vector<std::string> kinds;
    for (const InventoryItem& entry : inventory->inventoryItems) {
        const std::string kind = ItemCategoryName(entry.itemType);
        SCOPED_TRACE(kind);
        kinds.push_back(kind);
        std::string error;
        auto picture = LoadTextureFile(world.Scenes().ContentRoot() / entry.itemIcon.path, error);
        ASSERT_TRUE(picture) << error;
        EXPECT_EQ(picture->Width(), 128);
        EXPECT_EQ(picture->Height(), 128);
    }
    // The table's kinds, each once, in the table's order.
    EXPECT_EQ(kinds, std::vector<std::string>(EnumNames<ItemCategory>::names.begin(), EnumNames<ItemCategory>::names.end()));
}

TEST_F(ItemsTest, ActionPointsCarryWhatTheRayAndTheTriggerLookFor) {
    GameObject* point = Build("prefabs/actions/ActionPoint.json");
    ASSERT_NE(point, nullptr);
    auto* volume = point->GetComponent<BoxCollider>();
    ASSERT_NE(volume, nullptr);
    // The point is a volume to walk into, while the listener below is solid: the two prefabs need
    // opposite trigger flags.
    EXPECT_TRUE(volume->isTrigger());
    GameObject* listener = Build("prefabs/actions/ActionListener.json");
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(listener->Tag(), "genericAction");
    EXPECT_EQ(listener->Layer(), Layers::GenericAction);
    auto* solid = listener->GetComponent<BoxCollider>();
    ASSERT_NE(solid, nullptr);
    EXPECT_FALSE(solid->isTrigger()) << "the interaction ray must hit it";
}

}  // namespace
}  // namespace tiptoe
