#pragma once
// The base of every persistent object: an id, a parent, a name and a rename
// signal, a process-wide registry from id to live object, and the XML
// convention every persistent class follows (one element named after the
// object's type, with the attributes "name", "id" and "parent").
#include "model/object_type.h"

#include <boost/functional/hash.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/uuid/uuid.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace juce { class XmlElement; }

namespace Application {

using uuid = boost::uuids::uuid;
using UuidHash = boost::hash<uuid>;
using IdMap = std::unordered_map<uuid, uuid, UuidHash>;

class Object : public std::enable_shared_from_this<Object>
{
public:
    using ConstChildren = std::vector<std::reference_wrapper<const Object>>;
    using Children = std::vector<std::reference_wrapper<Object>>;

    /// How a connectable or a terminal bay chooses its id.
    enum class GenerateId : int {
        fromUrl = 0,  ///< genIdFromUrl(parent, name)
        fromName = 1, ///< genIdFromName(name)
        random = 2,   ///< a random version-4 id
    };

    /// Registers the object under `id`. While another live object holds that
    /// id, this one waits for it and takes the id when the holder goes.
    Object(uuid id, std::string name, Object* parent);
    /// Reads "id", "parent" and "name" from the element and registers the object.
    explicit Object(const juce::XmlElement* element);
    virtual ~Object();

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// The object type, one of ObjectType.
    virtual int type() const = 0;
    /// The object as one element; overrides call this first and add their own attributes and children.
    virtual std::unique_ptr<juce::XmlElement> write() const = 0;
    /// The objects this one owns.
    virtual ConstChildren children() const = 0;
    virtual Children children() = 0;
    /// Owned children plus objects that are only referred to.
    virtual Children weakChildren() = 0;
    /// The name `child` shall carry when it is renamed to `name`; the base keeps it.
    virtual std::string uniqueName(Object* child, std::string name);
    /// Gives this object and its owned subtree fresh random ids; the caller holds staticMutex_.
    virtual IdMap registerNewIdsRec();

    /// Renames through the parent's uniqueName and fires nameChanged (not for parentless objects).
    void setName(std::string name);

    const uuid& id() const noexcept { return id_; }
    Object* parent() const noexcept { return parent_; }
    const std::string& name() const noexcept { return name_; }
    boost::signals2::signal<void()>& nameChanged() noexcept { return nameChanged_; }

    /// The object's path: the parent's path, "/" and the name.
    std::string url() const;

    /// The live object registered under the id text, or null. Within a
    /// reading_scope, an object made in the scope comes first.
    static Object* forId(const std::string& idText);
    static Object* forId(const uuid& id);

    /// While it lives, the ids read on this thread resolve first to the
    /// objects made on this thread since it began: a song read beside an
    /// open copy of itself (same ids) finds its own parts, not the copy's.
    class reading_scope
    {
    public:
        reading_scope();
        ~reading_scope();
        reading_scope(const reading_scope&) = delete;
        reading_scope& operator=(const reading_scope&) = delete;

    private:
        friend class Object;
        reading_scope* outer_;
        std::unordered_map<uuid, Object*, UuidHash> made_;
    };

    static uuid genRandomId();
    static uuid genIdFromName(const std::string& name);
    static uuid genOldIdFromName(const std::string& name);
    static uuid genIdFromUrl(const Object* parent, const std::string& name);
    /// Lets `oldId` resolve to `object`, unless the id is registered already.
    static void registerOldId(Object* object, const uuid& oldId);

    /// Guards the registry.
    static std::recursive_mutex staticMutex_;
    /// The application object, root of the object tree.
    static Object* root;

protected:
    /// After `child`, whose parent this is, took its new name; the base does nothing.
    virtual void childRenamed_(Object&) {}
    /// Only for subclasses that adopt a parent after construction.
    void setParent_(Object* parent) noexcept { parent_ = parent; }

private:
    void registerIdx_();
    void unregisterIdx_();
    /// Gives up this object's claim to `id`: its entry, which a waiting
    /// object then takes, or its place among those waiting.
    void releaseId_(const uuid& id);
    static bool isRegistered_(const uuid& id);

    uuid id_;
    Object* parent_;
    std::string name_;
    boost::signals2::signal<void()> nameChanged_;
    /// Legacy ids that resolve to this object; erased with it.
    std::vector<uuid> aliases_;

    static std::unordered_map<uuid, Object*, UuidHash> idToIdx_;
    /// Live objects whose id another live object holds.
    static std::unordered_multimap<uuid, Object*, UuidHash> waiting_;
};

/// The id written in an element's "id" attribute, read without touching the registry.
uuid objectId(const juce::XmlElement* element);

} // namespace Application
