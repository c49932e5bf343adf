#include "model/object.h"

#include "model/xml_names.h"

#include "model/fatal.h"
#include "model/guid.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace Application {

namespace names = Utility::xml_names;

std::recursive_mutex Object::staticMutex_;
Object* Object::root = nullptr;
std::unordered_map<uuid, Object*, UuidHash> Object::idToIdx_;
std::unordered_multimap<uuid, Object*, UuidHash> Object::waiting_;

namespace {

std::string attributeText(const juce::XmlElement* element, const juce::Identifier& name)
{
    return element->getStringAttribute(name).toStdString();
}

thread_local Object::reading_scope* currentScope = nullptr;

} // namespace

Object::reading_scope::reading_scope() : outer_(currentScope)
{
    currentScope = this;
}

Object::reading_scope::~reading_scope()
{
    currentScope = outer_;
}

Object::Object(uuid id, std::string name, Object* parent)
    : id_(id), parent_(parent), name_(std::move(name))
{
    std::lock_guard lock(staticMutex_);
    registerIdx_();
}

Object::Object(const juce::XmlElement* element)
    : id_(qv::guid::fromString(attributeText(element, names::id))), parent_(nullptr),
      name_(attributeText(element, names::name))
{
    const auto parentText = attributeText(element, names::parent);
    std::lock_guard lock(staticMutex_);
    if (parentText != "root")
        parent_ = forId(qv::guid::fromString(parentText));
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
    element->setAttribute(names::name, juce::String::fromUTF8(name_.c_str()));
    element->setAttribute(names::id, juce::String(qv::guid::toString(id_)));
    element->setAttribute(names::parent, parent_ != nullptr ? juce::String(qv::guid::toString(parent_->id_))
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
    for (const reading_scope* scope = currentScope; scope != nullptr; scope = scope->outer_)
        if (const auto made = scope->made_.find(id); made != scope->made_.end())
            return made->second;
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
    releaseId_(id_);
    id_ = newId;
    registerIdx_();
    for (Object& child : children())
        for (const auto& [oldId, freshId] : child.registerNewIdsRec())
            renamed[oldId] = freshId;
    return renamed;
}

void Object::registerIdx_()
{
    if (!idToIdx_.emplace(id_, this).second)
        waiting_.emplace(id_, this);
    if (currentScope != nullptr)
        currentScope->made_.emplace(id_, this);
}

void Object::releaseId_(const uuid& id)
{
    if (currentScope != nullptr)
        if (const auto made = currentScope->made_.find(id); made != currentScope->made_.end() && made->second == this)
            currentScope->made_.erase(made);
    const auto found = idToIdx_.find(id);
    if (found != idToIdx_.end() && found->second == this)
    {
        // The oldest object waiting for the id takes it over.
        const auto next = waiting_.find(id);
        if (next == waiting_.end())
            idToIdx_.erase(found);
        else
        {
            found->second = next->second;
            waiting_.erase(next);
        }
        return;
    }
    // A duplicate that never got the entry must not take the live object's entry with it.
    const auto [first, last] = waiting_.equal_range(id);
    for (auto at = first; at != last; ++at)
        if (at->second == this)
        {
            waiting_.erase(at);
            return;
        }
}

void Object::unregisterIdx_()
{
    releaseId_(id_);
    for (const auto& alias : aliases_)
        releaseId_(alias);
}

bool Object::isRegistered_(const uuid& id)
{
    std::lock_guard lock(staticMutex_);
    return idToIdx_.find(id) != idToIdx_.end();
}

uuid objectId(const juce::XmlElement* element)
{
    return qv::guid::fromString(attributeText(element, names::id));
}

} // namespace Application
