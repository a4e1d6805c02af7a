// Records read and written through their one member list (ReadRecord, WriteRecord).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/RecordReader.h"

namespace tiptoe {

// Checks that a record type can be written to JSON and read back through a single list of its
// members. The Members function names the fields, and FieldCodec hands the record to WriteRecord
// or ReadRecord, which use that list in both directions. Room holds a vector of Lamp, so reading a
// Room also passes through Lamp's codec. ReadBack drives the reading with a CollectingReader,
// which keeps errors as text instead of stopping, and the tests compare that text exactly.
enum class Shade { Warm, Cold };
// The names stand in enumerator order, since the position links text to value: Shade::Cold is 1
// and names[1] is "Cold". The error for an unknown shade lists them in this order too.
template <>
struct EnumNames<Shade> {
    static constexpr std::array names{"Warm", "Cold"};
};

struct Lamp {
    std::string name;
    int watts = 0;
    float dim = 1.0f;
    Shade shade = Shade::Warm;
    Vec3 offset{0.0f};
    std::vector<bool> switches;

    // Compares floats exactly, so the round trip uses values such as 0.5 and 1.0 that binary
    // floats hold without rounding.
    bool operator==(const Lamp&) const = default;
};

// R is deduced, so one list serves a const Lamp when writing and a mutable one when reading. Order
// matters for hints: on a tie, the member visited first is suggested.
template <RecordOf<Lamp> R, class Visit>
void Members(R& v, Visit&& visit) {
    visit("name", v.name);
    visit("watts", v.watts);
    visit("dim", v.dim);
    visit("shade", v.shade);
    visit("offset", v.offset);
    visit("switches", v.switches);
}

template <>
struct FieldCodec<Lamp> {
    static const char* Name() { return "Lamp"; }
    static void Read(Lamp& v, const nlohmann::json& j, FieldReader& r) { ReadRecord(v, j, r, "Lamp"); }
    static nlohmann::json Write(const Lamp& v) { return WriteRecord(v); }
};

/// A room holds a list of lamps: records inside records, as a mode holds its levels.
struct Room {
    std::string title;
    std::vector<Lamp> lamps;
    bool operator==(const Room&) const = default;
};

template <RecordOf<Room> R, class Visit>
void Members(R& v, Visit&& visit) {
    visit("title", v.title);
    visit("lamps", v.lamps);
}

template <>
struct FieldCodec<Room> {
    static const char* Name() { return "Room"; }
    static void Read(Room& v, const nlohmann::json& j, FieldReader& r) { ReadRecord(v, j, r, "Room"); }
    static nlohmann::json Write(const Room& v) { return WriteRecord(v); }
};

namespace {

/// Collects errors with their place, as the scene loader reports them.
class CollectingReader : public FieldReader {
public:
    GameObject* ResolveObject(std::string_view) override { return nullptr; }
    std::shared_ptr<const PrefabAsset> LoadPrefab(std::string_view) override { return nullptr; }
    // Place() gives the path inside the JSON, "/" for the record itself and "/watts" for a member
    // of it.
    void Error(const std::string& message) override { errors.push_back(Place() + ": " + message); }
    TypeRegistry& Types() override { return TypeRegistry::Global(); }
    std::vector<std::string> errors;
};

// The value starts default-constructed, so whatever the JSON leaves out keeps its initialiser. The
// caller's error list is replaced, not added to.
template <class T>
T ReadBack(const nlohmann::json& j, std::vector<std::string>& errors) {
    CollectingReader reader;
    T value;
    FieldCodec<T>::Read(value, j, reader);
    errors = reader.errors;
    return value;
}

TEST(RecordCodec, WritesEveryMemberAndReadsItBackUnchanged) {
    Room room{"hall",
              {Lamp{"desk", 40, 0.5f, Shade::Cold, Vec3{1.0f, 2.0f, 3.0f}, {true, false}},
               Lamp{"floor", 60, 1.0f, Shade::Warm, Vec3{0.0f}, {}}}};

    nlohmann::json written = FieldCodec<Room>::Write(room);
    // nlohmann::json keeps object keys sorted, so the text runs from dim to watts and not in the
    // order of Members.
    EXPECT_EQ(
        written.dump(),
        R"({"lamps":[{"dim":0.5,"name":"desk","offset":[1.0,2.0,3.0],"shade":"Cold","switches":[true,false],)"
        R"("watts":40},{"dim":1.0,"name":"floor","offset":[0.0,0.0,0.0],"shade":"Warm","switches":[],)"
        R"("watts":60}],"title":"hall"})");

    std::vector<std::string> errors;
    EXPECT_EQ(ReadBack<Room>(written, errors), room);
    // front() is evaluated just when the check fails, so an empty list is not touched.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST(RecordCodec, MembersMissingFromTheFileKeepTheirDefaults) {
    std::vector<std::string> errors;
    Lamp lamp = ReadBack<Lamp>(nlohmann::json::parse(R"({"watts": 25})"), errors);
    EXPECT_TRUE(errors.empty());
    Lamp expected;
    expected.watts = 25;
    EXPECT_EQ(lamp, expected);
}

TEST(RecordCodec, ReportsBadRecordsAtTheirPlace) {
    struct Case {
        const char* json;
        std::vector<std::string> errors;
    };
    // Errors come in sorted key order: 'dimm' is reported before 'nam' although the text has them
    // the other way round. For 'wade', both 'name' and 'shade' are two edits away.
    const Case cases[] = {
        {R"({"watt": 40})", {"/: Lamp has no member 'watt' (did you mean 'watts'?)"}},
        // 'wade' is as near 'name' as 'shade': the member listed first is the hint.
        {R"({"wade": 1})", {"/: Lamp has no member 'wade' (did you mean 'name'?)"}},
        {R"({"nam": "x", "dimm": 1})",
         {"/: Lamp has no member 'dimm' (did you mean 'dim'?)",
          "/: Lamp has no member 'nam' (did you mean 'name'?)"}},
        {R"({"colour": [1, 1, 1]})", {"/: Lamp has no member 'colour'"}},
        {R"({"watts": "bright"})", {"/watts: expected a whole number, found \"bright\""}},
        {R"({"shade": "Blue"})", {"/shade: unknown value 'Blue' (one of: Warm, Cold)"}},
        {R"(3)", {"/: expected a Lamp record (a JSON object), found 3"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        ReadBack<Lamp>(nlohmann::json::parse(c.json), errors);
        EXPECT_EQ(errors, c.errors) << c.json;
    }
}

TEST(RecordCodec, NamesTheNestedRecordAndItsPlace) {
    std::vector<std::string> errors;
    Room room = ReadBack<Room>(
        nlohmann::json::parse(R"({"title": "den", "lamps": [{"name": "a"}, {"nmae": "b"}]})"), errors);
    EXPECT_EQ(errors, std::vector<std::string>{"/lamps/1: Lamp has no member 'nmae' (did you mean 'name'?)"});
    // The lamp with the misspelt member still takes its slot. The size is asserted first because
    // the next line indexes the vector.
    ASSERT_EQ(room.lamps.size(), 2u);
    EXPECT_EQ(room.lamps[0].name, "a");
}

}  // namespace
}  // namespace tiptoe
