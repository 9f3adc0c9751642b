#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Common/suite/ConfigModel.h"

class TiXmlElement;
class TiXmlNode;

// Turns the elements of an XML document into handler calls. Every attribute, and every text, is offered to
// the atom of the element that holds it; an atom may hand a child element to an atom of its own.
// Texts are UTF-8.
class IXmlAtom {
 public:
  using Handler =
      std::function<void(const std::string& element, const std::string& attribute, const std::string& value)>;

  IXmlAtom() = default;
  IXmlAtom(const IXmlAtom&) = delete;
  IXmlAtom& operator=(const IXmlAtom&) = delete;
  virtual ~IXmlAtom() = default;

  // The attribute is "" for an element's text. The key of the handler is the attribute, or else the element.
  virtual void OnValue(const std::string& element, const std::string& attribute, const std::string& value);
  // Null: the element stays with this atom.
  virtual std::unique_ptr<IXmlAtom> CreateChild(const std::string& element);
  // Walks a file, without asking for a version and without telling of errors.
  virtual void LoadFile(const char* path);
  // False for a text that is not XML, or whose root element has no "version".
  virtual bool LoadXml(const char* text);

  const std::string& GetVersion() const { return m_version; }

 protected:
  void Bind(const std::string& key, Handler handler) { m_handlers[key] = std::move(handler); }

 private:
  void WalkRoot(const TiXmlElement& root);
  static void Walk(const TiXmlElement* parent, const TiXmlNode& node, IXmlAtom& target);

  std::map<std::string, Handler> m_handlers;
  std::string m_version;
};

// "Globle": the service table, the global settings and two texts that nothing reads.
class IGlobleXml : public IXmlAtom {
 public:
  explicit IGlobleXml(CConfigModel* model);

 private:
  void OnUrls(const std::string& element, const std::string& attribute, const std::string& value);
  void OnAdaptation(const std::string& element, const std::string& attribute, const std::string& value);
  void OnApi(const std::string& element, const std::string& attribute, const std::string& value);
  void OnConfig(const std::string& element, const std::string& attribute, const std::string& value);

  CConfigModel* m_model;
};

// "Module": its name and its settings. The record belongs to the model.
class IModuleXml : public IXmlAtom {
 public:
  explicit IModuleXml(TModuleConfig* record);

 private:
  void OnName(const std::string& element, const std::string& attribute, const std::string& value);
  void OnConfig(const std::string& element, const std::string& attribute, const std::string& value);

  TModuleConfig* m_record;
};

// The root: it hands "Globle" and each "Module" to an atom of its own, and builds a model.
class IConfigXml : public IXmlAtom {
 public:
  IConfigXml() : m_model(std::make_unique<CConfigModel>()) {}

  std::unique_ptr<IXmlAtom> CreateChild(const std::string& element) override;

  std::unique_ptr<CConfigModel> TakeModel() { return std::move(m_model); }

 private:
  std::unique_ptr<CConfigModel> m_model;
};
