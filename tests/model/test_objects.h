#pragma once
// Small persistent classes for exercising the object base in tests.
#include "model/owned_array.h"

#include <juce_core/juce_core.h>

namespace vyr::test {

/// A leaf object with one attribute of its own, "value".
class LeafObject final : public Application::Object
{
public:
    LeafObject(Application::uuid id, std::string name, Object* parent, int value = 0)
        : Object(id, std::move(name), parent), value(value) {}
    explicit LeafObject(const juce::XmlElement* element) : Object(element), value(element->getIntAttribute("value")) {}

    int type() const override { return Application::ObjectType::terminal; }
    std::unique_ptr<juce::XmlElement> write() const override
    {
        auto element = Object::write();
        element->setAttribute("value", value);
        return element;
    }
    ConstChildren children() const override { return {}; }
    Children children() override { return {}; }
    Children weakChildren() override { return {}; }

    int value;
};

/// An object of a given type that owns an array of leaves.
class BranchObject final : public Application::Object
{
public:
    BranchObject(Application::uuid id, std::string name, Object* parent, int type)
        : Object(id, std::move(name), parent), type_(type),
          leaves(genRandomId(), "leaves", this) {}

    int type() const override { return type_; }
    std::unique_ptr<juce::XmlElement> write() const override
    {
        auto element = Object::write();
        element->addChildElement(leaves.write().release());
        return element;
    }
    ConstChildren children() const override { return { leaves }; }
    Children children() override { return { leaves }; }
    Children weakChildren() override { return children(); }

    int type_;
    Application::OwnedArray<LeafObject> leaves;
};

} // namespace vyr::test
