#include "model/guid.h"
#include "model/object.h"
#include "model/owned_array.h"
#include "tests/model/test_objects.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

using Application::Object;
using vyr::test::BranchObject;
using vyr::test::LeafObject;

TEST(Object, WritesOneElementPerObjectWithNameIdAndParent)
{
    BranchObject document(Object::genRandomId(), "Song", nullptr, Application::ObjectType::document);
    auto& leaf = document.leaves.emplace_back(
        std::make_unique<LeafObject>(Object::genRandomId(), "Kick", &document.leaves, 7));

    const auto xml = document.write();
    EXPECT_EQ(xml->getTagName(), "document");
    EXPECT_EQ(xml->getStringAttribute("name"), "Song");
    EXPECT_EQ(xml->getStringAttribute("id").toStdString(), qv::guid::toString(document.id()));
    EXPECT_EQ(xml->getStringAttribute("parent"), "root");

    const auto* array = xml->getChildByName("array");
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->getStringAttribute("parent").toStdString(), qv::guid::toString(document.id()));
    const auto* leafXml = array->getChildByName("terminal");
    ASSERT_NE(leafXml, nullptr);
    EXPECT_EQ(leafXml->getStringAttribute("id").toStdString(), qv::guid::toString(leaf.id()));
    EXPECT_EQ(leafXml->getStringAttribute("parent").toStdString(), qv::guid::toString(document.leaves.id()));
    // The base attributes come first, in this order.
    EXPECT_EQ(leafXml->getAttributeName(0), "name");
    EXPECT_EQ(leafXml->getAttributeName(1), "id");
    EXPECT_EQ(leafXml->getAttributeName(2), "parent");
    EXPECT_EQ(leafXml->getAttributeName(3), "value");
}

TEST(Object, XmlRoundTripRestoresIdsParentsAndNames)
{
    std::unique_ptr<juce::XmlElement> saved;
    Application::uuid parentId {}, leafId {};
    {
        BranchObject mixer(Object::genRandomId(), "Mixer", nullptr, Application::ObjectType::mixer);
        auto& leaf = mixer.leaves.emplace_back(std::make_unique<LeafObject>(Object::genRandomId(), "Out", &mixer, 3));
        parentId = mixer.id();
        leafId = leaf.id();
        saved = mixer.write();
        saved->addChildElement(leaf.write().release());
    }
    ASSERT_EQ(Object::forId(parentId), nullptr);

    // Read top-down: the parent first, so that the child finds it.
    BranchObject parent(Application::objectId(saved.get()), saved->getStringAttribute("name").toStdString(),
                        nullptr, Application::ObjectType::mixer);
    LeafObject child(saved->getChildByName("terminal"));
    EXPECT_EQ(parent.id(), parentId);
    EXPECT_EQ(child.id(), leafId);
    EXPECT_EQ(child.parent(), &parent);
    EXPECT_EQ(child.name(), "Out");
    EXPECT_EQ(child.value, 3);
    EXPECT_EQ(Object::forId(qv::guid::toString(leafId)), &child);
    EXPECT_EQ(child.url(), "/Mixer/Out");
}

TEST(Object, ReadingHandlesRootUnknownAndMalformedParents)
{
    struct Case
    {
        const char* parent;
        const char* id;
    };
    const Case cases[] = {
        { "root", "0123456789abcdef0123456789abcdef" },
        { "ffffffffffffffffffffffffffffffff", "1123456789abcdef0123456789abcdef" },
        { "not an id", "2123456789abcdef0123456789abcdef" },
        { "", "3123456789abcdef0123456789abcdef" },
    };
    for (const auto& c : cases)
    {
        juce::XmlElement element("terminal");
        element.setAttribute("name", "x");
        element.setAttribute("id", c.id);
        element.setAttribute("parent", c.parent);
        LeafObject leaf(&element);
        EXPECT_EQ(leaf.parent(), nullptr) << c.parent;
        EXPECT_EQ(qv::guid::toString(leaf.id()), c.id);
    }
}

TEST(Object, MissingIdReadsAsNil)
{
    juce::XmlElement element("terminal");
    LeafObject leaf(&element);
    EXPECT_TRUE(leaf.id().is_nil());
    EXPECT_EQ(leaf.name(), "");
}

TEST(Object, SetNameUsesParentRulesAndSignalsOnlyWithParent)
{
    BranchObject branch(Object::genRandomId(), "Branch", nullptr, Application::ObjectType::mixer);
    int rootSignals = 0;
    branch.nameChanged().connect([&] { ++rootSignals; });
    branch.setName("Renamed");
    EXPECT_EQ(branch.name(), "Renamed");
    EXPECT_EQ(rootSignals, 0);

    auto& a = branch.leaves.emplace_back(std::make_unique<LeafObject>(Object::genRandomId(), "Pad", &branch.leaves));
    auto& b = branch.leaves.emplace_back(std::make_unique<LeafObject>(Object::genRandomId(), "Lead", &branch.leaves));
    auto& c = branch.leaves.emplace_back(std::make_unique<LeafObject>(Object::genRandomId(), "Bass", &branch.leaves));
    int signals = 0;
    b.nameChanged().connect([&] { ++signals; });

    struct Case
    {
        LeafObject* object;
        const char* requested;
        const char* expected;
    };
    const Case cases[] = {
        { &b, "Pad", "Pad 2" },   // taken by another element: numbered from 2
        { &c, "Pad", "Pad 3" },   // "Pad 2" is taken too
        { &a, "Pad", "Pad" },     // its own name is not a clash
        { &b, "Drums", "Drums" }, // free
    };
    for (const auto& test : cases)
    {
        test.object->setName(test.requested);
        EXPECT_EQ(test.object->name(), test.expected) << test.requested;
    }
    EXPECT_EQ(signals, 2);
}

TEST(Object, DestroyedObjectNoLongerResolves)
{
    Application::uuid id {};
    {
        LeafObject leaf(Object::genRandomId(), "Gone", nullptr);
        id = leaf.id();
        EXPECT_EQ(Object::forId(id), &leaf);
    }
    EXPECT_EQ(Object::forId(id), nullptr);
}

TEST(Object, DestroyingADuplicateKeepsTheLiveObjectsEntry)
{
    const auto id = Object::genRandomId();
    LeafObject live(id, "Live", nullptr);
    {
        LeafObject duplicate(id, "Duplicate", nullptr);
        EXPECT_EQ(Object::forId(id), &live);
    }
    EXPECT_EQ(Object::forId(id), &live);
}

TEST(Object, ADuplicateTakesTheIdOverWhenItsHolderGoes)
{
    const auto id = Object::genRandomId();
    auto holder = std::make_unique<LeafObject>(id, "Holder", nullptr);
    LeafObject duplicate(id, "Duplicate", nullptr);
    holder.reset();
    EXPECT_EQ(Object::forId(id), &duplicate);
    const auto fresh = [&] {
        std::lock_guard lock(Object::staticMutex_);
        return duplicate.registerNewIdsRec();
    }();
    EXPECT_EQ(Object::forId(id), nullptr);
    EXPECT_EQ(Object::forId(fresh.at(id)), &duplicate);
}

TEST(Object, ReadingBesideACopyResolvesToTheObjectsReadInTheScope)
{
    // The open song and a copy of it being read share every id.
    BranchObject open(Object::genRandomId(), "Song", nullptr, Application::ObjectType::mixer);
    auto& openLeaf = open.leaves.emplace_back(std::make_unique<LeafObject>(Object::genRandomId(), "Out", &open, 1));
    auto saved = open.write();
    saved->addChildElement(openLeaf.write().release());

    std::unique_ptr<BranchObject> copy;
    std::unique_ptr<LeafObject> copyLeaf;
    {
        const Object::reading_scope scope;
        copy = std::make_unique<BranchObject>(Application::objectId(saved.get()), "Song", nullptr,
                                              Application::ObjectType::mixer);
        copyLeaf = std::make_unique<LeafObject>(saved->getChildByName("terminal"));
        EXPECT_EQ(copyLeaf->parent(), copy.get());
        EXPECT_EQ(Object::forId(open.id()), copy.get());
    }
    // Outside the scope the open song keeps its ids, until it goes.
    EXPECT_EQ(Object::forId(open.id()), &open);
    EXPECT_EQ(Object::forId(openLeaf.id()), &openLeaf);
    {
        // A copy that failed to read leaves the open song's ids alone.
        const Object::reading_scope scope;
        LeafObject failed(saved->getChildByName("terminal"));
    }
    EXPECT_EQ(Object::forId(openLeaf.id()), &openLeaf);
}

TEST(Object, AliasesResolveWhileTheirObjectLivesAndVanishWithIt)
{
    const auto oldId = Object::genRandomId();
    {
        LeafObject terminal(Object::genRandomId(), "In 1", nullptr);
        LeafObject other(Object::genRandomId(), "In 2", nullptr);
        Object::registerOldId(&terminal, oldId);
        Object::registerOldId(&other, oldId); // taken: the first mapping stays
        EXPECT_EQ(Object::forId(oldId), &terminal);
    }
    EXPECT_EQ(Object::forId(oldId), nullptr);
}

TEST(Object, PathOfNestedObjects)
{
    BranchObject a(Object::genRandomId(), "A", nullptr, Application::ObjectType::mixer);
    BranchObject b(Object::genRandomId(), "B", &a, Application::ObjectType::channel);
    LeafObject c(Object::genRandomId(), "C", &b);
    EXPECT_EQ(a.url(), "/A");
    EXPECT_EQ(c.url(), "/A/B/C");
}

TEST(WeakRefArray, WritesBareElementAndListsReferredObjectsAsWeakChildren)
{
    LeafObject x(Object::genRandomId(), "x", nullptr);
    LeafObject y(Object::genRandomId(), "y", nullptr);
    Application::WeakRefArray<LeafObject> cables(Object::genRandomId(), "cables", nullptr);
    cables.push_back(&x);
    cables.push_back(&y);
    const auto xml = cables.write();
    EXPECT_EQ(xml->getTagName(), "weakArray");
    EXPECT_EQ(xml->getNumChildElements(), 0);
    EXPECT_TRUE(cables.children().empty());
    ASSERT_EQ(cables.weakChildren().size(), 2u);
    EXPECT_EQ(&cables.weakChildren()[1].get(), &y);
}

TEST(ObjectTypeDeathTest, WritingATypeWithoutElementNameEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    BranchObject unnamed(Object::genRandomId(), "nine", nullptr, 9);
    EXPECT_DEATH((void) unnamed.write(), "object type without element name");
}
