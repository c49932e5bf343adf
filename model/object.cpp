#include "model/object.h"

#include "model/xml_names.h"

#include "model/fatal.h"
#include "model/guid.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace Application {

std::recursive_mutex Object::staticMutex_;
Object* Object::root = nullptr;
std::unordered_map<uuid, Object*, UuidHash> Object::idToIdx_;

namespace {

std::string attributeText(const juce::XmlElement* element, const char* name)
{
    return element->getStringAttribute(name).toStdString();
}

} // namespace

Object::Object(uuid id, std::string name, Object* parent)
    : id_(id), parent_(parent), name_(std::move(name))
{
    std::lock_guard lock(staticMutex_);
    registerIdx_();
}

Object::Object(const juce::XmlElement* element)
    : id_(qv::guid::fromString(attributeText(element, "id"))), parent_(nullptr),
      name_(attributeText(element, "name"))
{
    const auto parentText = attributeText(element, "parent");
    std::lock_guard lock(staticMutex_);
    if (parentText != "root")
    {
        const auto found = idToIdx_.find(qv::guid::fromString(parentText));
        parent_ = found != idToIdx_.end() ? found->second : nullptr;
    }
    registerIdx_();
}

Object::~Object()
{
    parent_ = nullptr;
    name_ = "DEADMEAT";
    std::lock_guard lock(staticMutex_);
    unregisterIdx_();
}

std::string Object::uniqueName(Object*, std::string name)
{
    return name;
}

void Object::setName(std::string name)
{
    if (parent_ == nullptr)
    {
        name_ = std::move(name);
        return;
    }
    name_ = parent_->uniqueName(this, std::move(name));
    parent_->childRenamed_(*this);
    nameChanged_();
}

std::string Object::url() const
{
    return (parent_ != nullptr ? parent_->url() : std::string()) + "/" + name_;
}

namespace {

/// The element name of an object type as an identifier made once, or null.
const juce::Identifier* elementTag(int type)
{
    static constexpr int knownTypes = 64;
    static const auto tags = [] {
        std::vector<juce::Identifier> made(knownTypes);
        for (int t = 0; t < knownTypes; ++t)
            if (const char* name = ObjectType::elementName(t))
                made[static_cast<std::size_t>(t)] = juce::Identifier(name);
        return made;
    }();
    if (type < 0 || type >= knownTypes || !tags[static_cast<std::size_t>(type)].isValid())
        return nullptr;
    return &tags[static_cast<std::size_t>(type)];
}

} // namespace

std::unique_ptr<juce::XmlElement> Object::write() const
{
    const char* elementName = ObjectType::elementName(type());
    if (elementName == nullptr)
        Utility::fatal("object type without element name");
    const auto* tag = elementTag(type());
    auto element = tag != nullptr ? std::make_unique<juce::XmlElement>(*tag) : std::make_unique<juce::XmlElement>(elementName);
    element->setAttribute(Utility::xml_names::name, juce::String::fromUTF8(name_.c_str()));
    element->setAttribute(Utility::xml_names::id, juce::String(qv::guid::toString(id_)));
    element->setAttribute(Utility::xml_names::parent, parent_ != nullptr ? juce::String(qv::guid::toString(parent_->id_))
                                                       : juce::String("root"));
    return element;
}

Object* Object::forId(const std::string& idText)
{
    return forId(qv::guid::fromString(idText));
}

Object* Object::forId(const uuid& id)
{
    std::lock_guard lock(staticMutex_);
    const auto found = idToIdx_.find(id);
    return found != idToIdx_.end() ? found->second : nullptr;
}

void Object::registerOldId(Object* object, const uuid& oldId)
{
    std::lock_guard lock(staticMutex_);
    if (idToIdx_.emplace(oldId, object).second)
        object->aliases_.push_back(oldId);
}

IdMap Object::registerNewIdsRec()
{
    IdMap renamed;
    const uuid newId = genRandomId();
    renamed[id_] = newId;
    {
        const auto found = idToIdx_.find(id_);
        if (found != idToIdx_.end() && found->second == this)
            idToIdx_.erase(found);
    }
    id_ = newId;
    idToIdx_.emplace(id_, this);
    for (Object& child : children())
        for (const auto& [oldId, freshId] : child.registerNewIdsRec())
            renamed[oldId] = freshId;
    return renamed;
}

void Object::registerIdx_()
{
    idToIdx_.emplace(id_, this);
}

void Object::unregisterIdx_()
{
    // Only this object's own entries go: a duplicate that never got the
    // entry must not take the live object's entry with it.
    const auto eraseIfMine = [this](const uuid& id) {
        const auto found = idToIdx_.find(id);
        if (found != idToIdx_.end() && found->second == this)
            idToIdx_.erase(found);
    };
    eraseIfMine(id_);
    for (const auto& alias : aliases_)
        eraseIfMine(alias);
}

bool Object::isRegistered_(const uuid& id)
{
    std::lock_guard lock(staticMutex_);
    return idToIdx_.find(id) != idToIdx_.end();
}

uuid objectId(const juce::XmlElement* element)
{
    return qv::guid::fromString(attributeText(element, "id"));
}

} // namespace Application
