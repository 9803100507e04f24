// Scene data that must not load: each kind of fault gives exactly one message
// naming the file, the JSON path and what was expected, and nothing is built.
#include <gtest/gtest.h>

#include "DataTestTypes.h"

namespace sp::testing {
namespace {

// A template "T" whose second component is the one under test (the first is a
// Marker, to show that nothing gets attached), with a child "model" to refer to.
std::string WithComponent(const std::string& component, const std::string& more = "") {
    // The component under test lands at index 1 of T's components, the place that kComp names. The
    // value "label" is there for the case that puts a string where a number belongs. The text in
    // more follows T's closing brace while "templates" is still open, so it has to begin with a
    // comma, as in , "Bare": {}.
    return R"({ "values": { "label": "x" }, "templates": { "T": {
        "components": [ { "type": "Marker" }, )" +
           component +
           R"( ], "children": [ { "name": "model", "components": [ { "type": "Marker" } ] } ] })" + more +
           " } }";
}

// Puts the opening pieces first and then as many closing ones, so the brackets match: "[" and "]"
// with 3 give "[[[]]]", where the innermost array is empty. A count of 0 gives an empty string.
std::string Nested(const std::string& open, const std::string& close, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += open;
    for (int i = 0; i < count; ++i) s += close;
    return s;
}

// The comma goes before each item but the first, so no trailing comma reaches the parser: "0" with
// 3 gives "0,0,0". HugeArray asks for 70000 items, and the load must stop at index 65536, the
// first element over the limit.
std::string Repeated(const std::string& item, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += (i ? "," : "") + item;
    return s;
}

// One faulty document and the exact message it must give. The files in others are keyed by full
// path, such as "content/b.json", because a request is looked up in the map by that text. The name
// also ends the test's name, so GoogleTest requires it to be unique and made of letters, digits or
// underscores.
struct BadCase {
    const char* name;
    std::string main;  // content/main.json
    std::map<std::string, std::string> others;
    std::string error;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadCase. Without it a failing row would be shown as the raw bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

// Index 1 because WithComponent puts a Marker at index 0. The rows wrap it in std::string first,
// since + doesn't join a char pointer and a literal.
const char* kComp = "content/main.json: /templates/T/components/1";

// Where a list is at fault, the path carries the index of the first bad element: "costs": [1,
// 3000000000] fails at /costs/1, and "points": ["@", "@nope"] at /points/1, because "@" alone is
// the root and resolves. A fault in the whole field, such as a vector of two numbers, stops at the
// field's own path. A fault in an included file is reported under that file's path.
std::vector<BadCase> Cases() {
    // A value taken from "values" is held to the field's own limits, and the message adds its
    // source: 1000000 (from $poolSize) against 1 to 64. In RuleBetweenFields both numbers pass
    // their own ranges, 4 in 1 to 64 and 8 in 0 to 64, so it is the Require call in Pool's reader
    // that refuses 8 against a size of 4. In RuleOnATaggedNodeOutsideItsGuard "inside" has a Loose
    // on its parent and passes, so the message names "outside".
    return {
        {"WrongType",
         WithComponent(R"({ "type": "Spinner", "speed": "big" })"),
         {},
         std::string(kComp) + R"(/speed: expected a number, found "big")"},
        {"MissingField",
         WithComponent(R"({ "type": "Spinner" })"),
         {},
         std::string(kComp) + R"(: missing field "speed" (expected a number))"},
        {"UnknownComponentType",
         WithComponent(R"({ "type": "Spinnr", "speed": 1 })"),
         {},
         std::string(kComp) + R"(/type: unknown component type "Spinnr")"},
        {"ComponentWithoutType",
         WithComponent(R"({ "speed": 1 })"),
         {},
         std::string(kComp) + R"(: missing field "type" (expected a string))"},
        {"UnknownField",
         WithComponent(R"({ "type": "Spinner", "speed": 1, "sped": 2 })"),
         {},
         std::string(kComp) + R"(/sped: unknown field "sped" for Spinner)"},
        {"UnknownObjectField",
         R"({ "templates": { "T": { "postion": [0, 0, 0] } } })",
         {},
         "content/main.json: /templates/T/postion: unknown field \"postion\" (an object has name, active, "
         "tag, "
         "layer, position, rotation, scale, components and children)"},
        {"UnknownObjectReference",
         WithComponent(R"({ "type": "Spinner", "speed": 1, "target": "@model/mesh" })"),
         {},
         std::string(kComp) + R"(/target: no object "model/mesh" in template "T")"},
        {"NotAnObjectReference",
         WithComponent(R"({ "type": "Spinner", "speed": 1, "target": "model" })"),
         {},
         std::string(kComp) + R"(/target: expected an object reference "@path/in/tree", found "model")"},
        {"ReferenceWithoutTheComponent",
         WithComponent(R"({ "type": "Display", "spinner": "@model" })"),
         {},
         std::string(kComp) + R"(/spinner: "@model" has no Spinner component)"},
        {"UnknownTemplate",
         WithComponent(R"({ "type": "Spawner", "prefab": "#Ballz" })"),
         {},
         std::string(kComp) + R"(/prefab: unknown template "#Ballz")"},
        {"BadReferenceInArray",
         WithComponent(R"({ "type": "Spawner", "prefab": "#T", "points": ["@", "@nope"] })"),
         {},
         std::string(kComp) + R"(/points/1: no object "nope" in template "T")"},
        {"BadColourString",
         WithComponent(R"({ "type": "Display", "color": "#12" })"),
         {},
         std::string(kComp) + R"(/color: expected a colour: [r, g, b] or [r, g, b, a] with each in 0..1, )"
                              R"(or "#RRGGBB", found "#12")"},
        {"ColourChannelOutOfRange",
         WithComponent(R"({ "type": "Display", "color": [255, 0, 0] })"),
         {},
         std::string(kComp) + "/color/0: expected a colour channel from 0 to 1, found 255"},
        {"NonFiniteNumber",
         WithComponent(R"({ "type": "Spinner", "speed": 1e999 })"),
         {},
         std::string(kComp) + "/speed: number 1e999 is not finite"},
        {"FractionalInteger",
         WithComponent(R"({ "type": "Display", "count": 2.5 })"),
         {},
         std::string(kComp) + "/count: expected a whole number, found 2.5"},
        {"IntegerOutOfRange",
         WithComponent(R"({ "type": "Display", "costs": [1, 3000000000] })"),
         {},
         std::string(kComp) +
             "/costs/1: expected an integer from -2147483648 to 2147483647, found 3000000000"},
        {"UnknownChoice",
         WithComponent(R"({ "type": "Display", "ballType": "Socker" })"),
         {},
         std::string(kComp) +
             R"(/ballType: expected one of "Basketball", "Football", "Baseball", "Golf", found "Socker")"},
        {"ShortVector",
         WithComponent(R"({ "type": "Display", "offset": [1, 2] })"),
         {},
         std::string(kComp) + "/offset: expected [x, y, z], found an array of 2"},
        {"UnknownValue",
         WithComponent(R"({ "type": "Spinner", "speed": "$fast" })"),
         {},
         std::string(kComp) + R"(/speed: unknown value "$fast")"},
        {"ValueOfTheWrongType",
         WithComponent(R"({ "type": "Spinner", "speed": "$label" })"),
         {},
         std::string(kComp) + R"(/speed: expected a number, found "x" (from $label))"},
        {"ValueUsingAValue",
         R"({ "values": { "a": 1, "b": "$a" } })",
         {},
         R"(content/main.json: /values/b: a value cannot use another value ("$$" writes a '$'))"},
        {"ChildWithoutName",
         R"({ "templates": { "T": { "children": [ { "tag": "x" } ] } } })",
         {},
         R"(content/main.json: /templates/T/children/0: missing field "name" (expected a string))"},
        {"NameWithSlash",
         R"({ "templates": { "T": { "children": [ { "name": "a/b" } ] } } })",
         {},
         "content/main.json: /templates/T/children/0/name: "
         R"(expected an object name without '/', found "a/b")"},
        {"SyntaxError",
         "{\n  \"templates\": {\n    \"T\": { \"name\": \"t\", }\n  }\n}",
         {},
         "content/main.json: line 3, column 25: syntax error while parsing object key - unexpected '}'; "
         "expected string literal"},
        {"EmptyFile",
         "",
         {},
         "content/main.json: line 1, column 1: syntax error while parsing value - unexpected end of input; "
         "expected '[', '{', or a literal"},
        {"NotAnObject",
         "[1]",
         {},
         "content/main.json: /: "
         R"(expected an object with "include", "values" or "templates", found an array of 1)"},
        {"UnknownTopLevelKey",
         R"({ "templates": {}, "tempaltes": {} })",
         {},
         "content/main.json: /tempaltes: "
         R"(unknown key "tempaltes" (a file has "include", "values" and "templates"))"},
        {"DuplicateTemplateInAFile",
         R"({ "templates": { "T": {}, "U": {}, "T": {} } })",
         {},
         R"(content/main.json: /templates/T: duplicate template "T")"},
        {"DuplicateTemplateAcrossFiles",
         R"({ "include": ["b.json"], "templates": { "T": {} } })",
         {{"content/b.json", R"({ "templates": { "T": {} } })"}},
         R"(content/main.json: /templates/T: template "T" is already defined in content/b.json)"},
        {"DuplicateValueAcrossFiles",
         R"({ "include": ["b.json"], "values": { "v": 1 } })",
         {{"content/b.json", R"({ "values": { "v": 2 } })"}},
         R"(content/main.json: /values/v: value "v" is already defined in content/b.json)"},
        {"ErrorInAnIncludedFile",
         R"({ "include": ["areas/golf.json"] })",
         {{"content/areas/golf.json",
           R"({ "templates": { "Golf": { "components": [ { "type": "Nope" } ] } } })"}},
         R"(content/areas/golf.json: /templates/Golf/components/0/type: unknown component type "Nope")"},
        {"IncludeCycle",
         R"({ "include": ["a.json"] })",
         {{"content/a.json", R"({ "include": ["sub/b.json"] })"},
          {"content/sub/b.json", R"({ "include": ["../main.json"] })"}},
         "content/sub/b.json: /include/0: include cycle: content/main.json -> content/a.json -> "
         "content/sub/b.json -> "
         "content/main.json"},
        {"MissingInclude",
         R"({ "include": ["nope.json"] })",
         {},
         R"(content/main.json: /include/0: cannot read "content/nope.json")"},
        {"TooDeep",
         WithComponent(R"({ "type": "Loose", "x": )" + Nested("[", "]", 80) + " }"),
         {},
         std::string(kComp) + "/x$DEPTH"},
        {"TooManyLayers",
         R"({ "templates": { "T": { "children": [ )" +
             [] {
                 // Makes 40 children with 40 different layer names, L0 to L39; the name "c"
                 // repeats, which siblings may do. The expected path stops at child 31: L0 to L30
                 // are 31 names, so one of the 32 places is already in use when the children are
                 // read, and L31 is the first name that doesn't fit.
                 std::string children;
                 for (int i = 0; i < 40; ++i)
                     children += (i ? ", " : "") + std::string(R"({ "name": "c", "layer": "L)") +
                                 std::to_string(i) + "\" }";
                 return children;
             }() +
             " ] } } }",
         {},
         "content/main.json: /templates/T/children/31/layer: more than 32 layer names in the scene data"},
        {"CountBelowItsRange",
         WithComponent(R"({ "type": "Pool", "size": 0 })"),
         {},
         std::string(kComp) + "/size: expected an integer from 1 to 64, found 0"},
        {"CountAboveItsRangeThroughAValue",
         R"({ "values": { "poolSize": 1000000 }, "templates": { "T": {
              "components": [ { "type": "Marker" }, { "type": "Pool", "size": "$poolSize" } ] } } })",
         {},
         std::string(kComp) + "/size: expected an integer from 1 to 64, found 1000000 (from $poolSize)"},
        {"DelayOfZero",
         WithComponent(R"({ "type": "Pool", "delay": 0 })"),
         {},
         std::string(kComp) + "/delay: expected a number above 0 and at most 60, found 0"},
        {"NegativeDelay",
         WithComponent(R"({ "type": "Pool", "delay": -1 })"),
         {},
         std::string(kComp) + "/delay: expected a number above 0 and at most 60, found -1"},
        {"HugeVectorComponent",
         WithComponent(R"({ "type": "Pool", "extent": [1, 1e15, 1] })"),
         {},
         std::string(kComp) + "/extent/1: expected a number from 0.001 to 1000, found 1e+15"},
        {"RuleBetweenFields",
         WithComponent(R"({ "type": "Pool", "size": 4, "reserved": 8 })"),
         {},
         std::string(kComp) + "/reserved: expected at most size (4), found 8"},
        {"RuleOnANamedTemplate",
         WithComponent(R"({ "type": "Pool", "items": ["#T", "#Bare"] })", R"(, "Bare": {})"),
         {},
         std::string(kComp) + "/items/1: expected a template with a Marker on its root"},
        {"RuleOnATaggedNodeOutsideItsGuard",
         WithComponent(R"({ "type": "Pool", "items": ["#Item"] })",
                       R"(, "Item": { "components": [ { "type": "Marker" } ], "children": [
                             { "name": "guard", "components": [ { "type": "Loose" } ], "children": [
                               { "name": "inside", "tag": "Guarded" } ] },
                             { "name": "outside", "tag": "Guarded" } ] })"),
         {},
         std::string(kComp) + "/items/0: expected \"outside\" under a Loose"},
        {"HugeObjectScale",
         R"({ "templates": { "T": { "children": [ { "name": "c", "scale": [1, 1e15, 1] } ] } } })",
         {},
         "content/main.json: /templates/T/children/0/scale/1: expected a number from -10000 to 10000, found "
         "1e+15"},
        {"PositionFarOutside",
         R"({ "templates": { "U": {}, "T": { "children": [ { "use": "#U", "position": [0, 0, -1e30] } ] } } })",
         {},
         "content/main.json: /templates/T/children/0/position/2: expected a number from -1e+06 to 1e+06, "
         "found "
         "-1e+30"},
        {"HugeArray",
         WithComponent(R"({ "type": "Display", "weights": [)" + Repeated("0", 70000) + "] }"),
         {},
         std::string(kComp) + "/weights/65536: array longer than 65536 elements"},
    };
}

class SceneDataErrorTest : public ::testing::TestWithParam<BadCase> {
protected:
    // The counters are static and keep their values from one test to the next in the same process.
    // The test compares them with 0 at its end, so they must be cleared before the load.
    SceneDataErrorTest() {
        RegisterTestTypes(registry);
        Marker::attached = 0;
        Spinner::createdCount = 0;
    }
    ComponentRegistry registry;
};

TEST_P(SceneDataErrorTest, GivesOneMessageWithFilePathAndExpectation) {
    const BadCase& c = GetParam();
    MemoryFiles files;
    files.files = c.others;
    // Written after the copy of others, so the main document is what this path holds even if a row
    // lists the same path.
    files.files["content/main.json"] = c.main;
    // The function inside the options keeps a pointer to files, so files has to live until the
    // load returns.
    LoadResult result = SceneData::LoadFile("content/main.json", registry, files.Options());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.data, nullptr);
    std::string expected = c.error;
    // Only the TooDeep row holds the mark $DEPTH, which stands for a path too long to write out.
    // The other rows are compared as written.
    if (size_t at = expected.find("$DEPTH"); at != std::string::npos) {
        // The 65th container is refused: 5 hold the component, "x" is the 6th, then 59 more inside it.
        std::string path;
        // Each "/0" steps into the only element of the array around it. The 80 arrays would reach
        // level 5 + 80 = 85, so the load stops inside them, well before their end.
        for (int i = 0; i < 59; ++i) path += "/0";
        // The 6 is the length of "$DEPTH" and must change with it.
        expected.replace(at, 6, path + ": nested deeper than 64 levels");
    }
    // Equality, not a search for a part, so a second message or any added text would fail the row.
    EXPECT_EQ(result.error, expected);
    EXPECT_EQ(std::count(result.error.begin(), result.error.end(), '\n'), 0) << "one line";
    // In the rows made by WithComponent a Marker comes before the faulty component, so a tree
    // built even up to that component would raise this count.
    EXPECT_EQ(Marker::attached, 0);
    EXPECT_EQ(Spinner::createdCount, 0);
}

TEST(SceneDataLimitTest, RefusesTextPastTheSizeLimitWithoutParsingIt) {
    ComponentRegistry registry;
    // Valid JSON but for its size: a long run of spaces inside an object.
    std::string text = "{" + std::string(LoadOptions::kMaxFileBytes, ' ') + "}";
    // The text is kMaxFileBytes spaces plus two braces, so it is two bytes over the limit.
    LoadResult result = SceneData::LoadString(text, "content/big.json", registry);
    EXPECT_FALSE(result.ok);
    // The message has no line, column or JSON path, because the text is refused by its length
    // before any of these is known.
    EXPECT_EQ(result.error, "content/big.json: larger than 8 MiB");
}

// ValuesIn copies the rows, so the vector that Cases returns can be a temporary. A failing row
// doesn't stop the others.
INSTANTIATE_TEST_SUITE_P(BadData, SceneDataErrorTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<BadCase>& info) {
                             // Replaces the default suffix, the row's index, so a test ends in
                             // /WrongType and not /0, and keeps its name when rows are added or
                             // moved.
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace sp::testing
