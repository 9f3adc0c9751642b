#include "tests/hostile/Mutations.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>

#include <json/reader.h>
#include <json/value.h>

#include "Common/text/Json.h"

namespace {

// The cuts, as fractions of the length in eighths, besides the first and the last byte.
constexpr int kCutEighths[] = {1, 2, 4, 6, 7};
// An array's elements beyond these are of the same kind as those before.
constexpr Json::ArrayIndex kElementsMutated = 3;
constexpr size_t kHugeLength = 256 * 1024;
constexpr Json::ArrayIndex kHugeCount = 4'096;

// One value of each JSON type, the edges of the numbers among them.
struct TTypedValue {
  const char* name;
  Json::ValueType type;
  std::function<Json::Value()> make;
};

const TTypedValue kTypedValues[] = {
    {"null", Json::nullValue, [] { return Json::Value(); }},
    {"false", Json::booleanValue, [] { return Json::Value(false); }},
    {"int-min", Json::intValue, [] { return Json::Value(Json::Int64(-9'223'372'036'854'775'807LL - 1)); }},
    {"uint-max", Json::uintValue, [] { return Json::Value(Json::UInt64(18'446'744'073'709'551'615ULL)); }},
    {"real", Json::realValue, [] { return Json::Value(-1.5e300); }},
    {"text", Json::stringValue, [] { return Json::Value("\xE4\xB8\xAD%00&=?#\\\"<x>"); }},
    {"array", Json::arrayValue,
     [] {
       Json::Value value(Json::arrayValue);
       value.append(Json::Value());
       value.append("");
       return value;
     }},
    {"object", Json::objectValue,
     [] {
       Json::Value value(Json::objectValue);
       value["data"] = Json::Value(Json::objectValue);
       return value;
     }},
};

// Treats the integer types as one kind: a member that is a number is not also tried as another number.
bool SameKind(Json::ValueType a, Json::ValueType b) {
  const auto numeric = [](Json::ValueType type) {
    return type == Json::intValue || type == Json::uintValue || type == Json::realValue;
  };
  return a == b || (numeric(a) && numeric(b) && a != Json::realValue && b != Json::realValue);
}

// Calls the visitor with every member and mutated element of the tree, and its path as text.
void Visit(Json::Value& value, const std::string& path,
           const std::function<void(Json::Value&, const std::string&)>& visit) {
  if (value.isObject()) {
    for (const std::string& name : value.getMemberNames()) {
      Json::Value& member = value[name];
      visit(member, path + "." + name);
      Visit(member, path + "." + name, visit);
    }
  } else if (value.isArray()) {
    for (Json::ArrayIndex index = 0; index < std::min(value.size(), kElementsMutated); ++index) {
      const std::string at = path + "[" + std::to_string(index) + "]";
      visit(value[index], at);
      Visit(value[index], at, visit);
    }
  }
}

// Each member in turn, found again in a fresh copy of the tree.
std::vector<std::string> MemberPaths(Json::Value root) {
  std::vector<std::string> paths;
  Visit(root, "", [&](Json::Value&, const std::string& path) { paths.push_back(path); });
  return paths;
}

// The document with the one member at the path changed.
std::string Changed(Json::Value root, const std::string& target, const std::function<void(Json::Value&)>& change) {
  Visit(root, "", [&](Json::Value& member, const std::string& path) {
    if (path == target) change(member);
  });
  return WriteJson(root);
}

// A member text nested deep cannot go through jsoncpp's writer, which recurses; it is put in by hand.
constexpr char kDeepMarker[] = "@nested-deep@";

// The document with the member at the path replaced by raw JSON text, which need not go through jsoncpp.
std::string WithMarker(const Json::Value& root, const std::string& path, const std::string& raw) {
  std::string text = Changed(root, path, [](Json::Value& member) { member = kDeepMarker; });
  text.replace(text.find(std::string("\"") + kDeepMarker + "\""), std::char_traits<char>::length(kDeepMarker) + 2, raw);
  return text;
}

// A text keeps its first half, an array or an object loses all it holds.
void CutShort(Json::Value& member) {
  if (member.isString()) {
    const std::string text = member.asString();
    member = text.substr(0, text.size() / 2);
  } else {
    member.clear();
  }
}

// A text of a quarter of a megabyte, an array or an object of thousands of what it holds, and a number of
// hundreds of digits, beyond any integer or double.
std::string Huge(const Json::Value& root, const std::string& path, Json::ValueType type) {
  if (type == Json::stringValue) {
    return Changed(root, path, [](Json::Value& member) { member = member.asString() + std::string(kHugeLength, 'x'); });
  }
  if (type == Json::arrayValue) {
    return Changed(root, path, [](Json::Value& member) {
      const Json::Value first = member.empty() ? Json::Value() : member[0];
      while (member.size() < kHugeCount) member.append(first);
    });
  }
  if (type == Json::objectValue) {
    return Changed(root, path, [](Json::Value& member) {
      for (Json::ArrayIndex index = 0; index < kHugeCount; ++index) member["extra" + std::to_string(index)] = index;
    });
  }
  return WithMarker(root, path, "-9" + std::string(400, '9'));
}

}  // namespace

std::string DeeplyNested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::vector<TMutation> MutateJson(const std::string& sound) {
  std::vector<TMutation> mutations;
  const size_t length = sound.size();
  mutations.push_back({"cut at 1", sound.substr(0, 1)});
  for (const int eighths : kCutEighths) {
    mutations.push_back({"cut at " + std::to_string(eighths) + "/8", sound.substr(0, length * eighths / 8)});
  }
  mutations.push_back({"cut before the last byte", sound.substr(0, length - 1)});

  Json::Value root;
  if (!Json::Reader().parse(sound, root, false)) return mutations;

  for (const std::string& path : MemberPaths(root)) {
    Json::ValueType type = Json::nullValue;
    Changed(root, path, [&](Json::Value& member) { type = member.type(); });
    for (const TTypedValue& replacement : kTypedValues) {
      if (SameKind(type, replacement.type)) continue;
      mutations.push_back({path + " as " + replacement.name,
                           Changed(root, path, [&](Json::Value& member) { member = replacement.make(); })});
    }
    if (type == Json::stringValue || type == Json::arrayValue || type == Json::objectValue) {
      mutations.push_back({path + " cut short", Changed(root, path, CutShort)});
    }
    mutations.push_back({path + " huge", Huge(root, path, type)});
    mutations.push_back({path + " nested deep", WithMarker(root, path, DeeplyNested())});
  }

  Json::Value huge = root;
  Visit(huge, "", [](Json::Value& member, const std::string&) {
    if (member.isString()) member = member.asString() + std::string(kHugeLength, 'x');
  });
  mutations.push_back({"every text huge", WriteJson(huge)});
  mutations.push_back({"nested deep", DeeplyNested()});
  std::string objects;
  for (int level = 0; level < kNestingDepth; ++level) objects += R"({"data":)";
  mutations.push_back({"objects nested deep", objects + "0" + std::string(kNestingDepth, '}')});
  return mutations;
}

std::vector<TMutation> Sample(std::vector<TMutation> mutations, size_t count, uint32_t seed) {
  if (std::getenv("SURVEYOR_HOSTILE_ALL")) return mutations;
  const auto firstUncut = std::find_if(mutations.begin(), mutations.end(),
                                       [](const TMutation& mutation) { return !mutation.name.starts_with("cut"); });
  // The huge and the nested wholes come last and are always kept.
  constexpr ptrdiff_t kWholes = 3;
  if (mutations.end() - firstUncut <= kWholes) return mutations;
  std::vector<TMutation> rest(std::make_move_iterator(firstUncut), std::make_move_iterator(mutations.end() - kWholes));
  std::vector<TMutation> sample(std::make_move_iterator(mutations.begin()), std::make_move_iterator(firstUncut));
  std::mt19937 random(seed);
  std::shuffle(rest.begin(), rest.end(), random);
  rest.resize(std::min(rest.size(), count));
  sample.insert(sample.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
  sample.insert(sample.end(), std::make_move_iterator(mutations.end() - kWholes),
                std::make_move_iterator(mutations.end()));
  return sample;
}

std::vector<TMutation> MutateText(const std::string& sound) {
  // The separators and escapes of cookies, URLs and numbered labels, a zero, and a byte that is no UTF-8.
  constexpr char kMeaningful[] = {'\0', ';', '=', '%', ':', '/', '?', '#', '@', '[', '.', ',', ' ', '\xFF'};
  constexpr size_t kBytesReplaced = 12;
  std::vector<TMutation> mutations{{"empty", ""}};
  for (size_t length = 1; length < sound.size(); length += std::max<size_t>(1, sound.size() / 7)) {
    mutations.push_back({"cut at " + std::to_string(length), sound.substr(0, length)});
  }
  for (size_t at = 0; at < std::min(sound.size(), kBytesReplaced); ++at) {
    for (const char byte : kMeaningful) {
      std::string text = sound;
      text[at] = byte;
      mutations.push_back(
          {"byte " + std::to_string(at) + " as " + std::to_string(static_cast<unsigned char>(byte)), std::move(text)});
    }
  }
  std::string huge;
  while (huge.size() < kHugeLength) huge += sound;
  mutations.push_back({"repeated until huge", std::move(huge)});
  mutations.push_back({"a huge run of one byte", std::string(kHugeLength, '%')});
  return mutations;
}
