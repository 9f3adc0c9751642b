#include "Common/suite/ConfigXml.h"

#include <tinyxml.h>

namespace {

constexpr char kVersionAttribute[] = "version";

// A member handler bound to its atom.
template <typename Atom>
IXmlAtom::Handler Member(Atom* atom,
                         void (Atom::*handler)(const std::string&, const std::string&, const std::string&)) {
  return [atom, handler](const std::string& element, const std::string& attribute, const std::string& value) {
    (atom->*handler)(element, attribute, value);
  };
}

}  // namespace

void IXmlAtom::OnValue(const std::string& element, const std::string& attribute, const std::string& value) {
  const auto handler = m_handlers.find(attribute.empty() ? element : attribute);
  if (handler != m_handlers.end()) handler->second(element, attribute, value);
}

std::unique_ptr<IXmlAtom> IXmlAtom::CreateChild(const std::string&) { return nullptr; }

void IXmlAtom::LoadFile(const char* path) {
  TiXmlDocument document;
  if (!path || !document.LoadFile(path, TIXML_ENCODING_UTF8)) return;
  if (const TiXmlElement* root = document.RootElement()) WalkRoot(*root);
}

bool IXmlAtom::LoadXml(const char* text) {
  if (!text || !*text) return false;
  TiXmlDocument document;
  document.Parse(text, nullptr, TIXML_ENCODING_UTF8);
  const TiXmlElement* root = document.RootElement();
  if (document.Error() || !root) return false;

  const char* version = root->Attribute(kVersionAttribute);
  if (!version) return false;
  m_version = version;
  WalkRoot(*root);
  return true;
}

void IXmlAtom::WalkRoot(const TiXmlElement& root) {
  Walk(nullptr, root, *this);
  for (const TiXmlElement* child = root.FirstChildElement(); child; child = child->NextSiblingElement()) {
    const std::unique_ptr<IXmlAtom> atom = CreateChild(child->ValueStr());
    Walk(&root, *child, atom ? *atom : *this);
  }
}

void IXmlAtom::Walk(const TiXmlElement* parent, const TiXmlNode& node, IXmlAtom& target) {
  if (const TiXmlElement* element = node.ToElement()) {
    for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next()) {
      target.OnValue(element->ValueStr(), attribute->NameTStr(), attribute->ValueStr());
    }
  } else if (node.ToText()) {
    target.OnValue(parent ? parent->ValueStr() : std::string(), "", node.ValueStr());
  }
  // The root's children are the caller's to walk.
  if (!parent) return;

  const TiXmlElement* element = node.ToElement();
  for (const TiXmlNode* child = node.FirstChild(); child && element; child = child->NextSibling()) {
    const std::unique_ptr<IXmlAtom> atom = target.CreateChild(child->ValueStr());
    Walk(element, *child, atom ? *atom : target);
  }
}

// The handlers of "Globle" store the value whatever element or attribute brought it.
IGlobleXml::IGlobleXml(CConfigModel* model) : m_model(model) {
  Bind("Urls", Member(this, &IGlobleXml::OnUrls));
  Bind("Adaptation", Member(this, &IGlobleXml::OnAdaptation));
  Bind("API", Member(this, &IGlobleXml::OnApi));
  Bind("Config", Member(this, &IGlobleXml::OnConfig));
}

void IGlobleXml::OnUrls(const std::string&, const std::string&, const std::string& value) { m_model->urls = value; }

void IGlobleXml::OnAdaptation(const std::string&, const std::string&, const std::string& value) {
  m_model->adaptation = value;
}

void IGlobleXml::OnApi(const std::string&, const std::string&, const std::string& value) { m_model->api = value; }

void IGlobleXml::OnConfig(const std::string&, const std::string&, const std::string& value) { m_model->config = value; }

IModuleXml::IModuleXml(TModuleConfig* record) : m_record(record) {
  Bind("name", Member(this, &IModuleXml::OnName));
  Bind("Config", Member(this, &IModuleXml::OnConfig));
}

void IModuleXml::OnName(const std::string& element, const std::string& attribute, const std::string& value) {
  if (element == "Module" && attribute == "name") m_record->name = value;
}

void IModuleXml::OnConfig(const std::string& element, const std::string&, const std::string& value) {
  if (element == "Config") m_record->config = value;
}

std::unique_ptr<IXmlAtom> IConfigXml::CreateChild(const std::string& element) {
  if (element == "Globle") return std::make_unique<IGlobleXml>(m_model.get());
  if (element != "Module") return nullptr;
  auto record = std::make_unique<TModuleConfig>();
  auto atom = std::make_unique<IModuleXml>(record.get());
  m_model->modules.push_back(std::move(record));
  return atom;
}
