#include "audio/user_hardware_names.h"

#include "model/xml_values.h"

namespace Audio {

namespace {

namespace xml = Utility::settings_keys::xml;

juce::String text(const std::string& s)
{
    return juce::String::fromUTF8(s.data(), static_cast<int>(s.size()));
}

juce::XmlElement* entryFor(juce::XmlElement& map, const std::string& defaultName)
{
    const juce::String original = text(defaultName);
    for (auto* child : map.getChildIterator())
        if (child->getStringAttribute(xml::original) == original)
            return child;
    return nullptr;
}

/// An entry whose name is its default and that is enabled says nothing.
void dropIfDefault(juce::XmlElement& map, juce::XmlElement& entry)
{
    if (entry.getStringAttribute(xml::original) == entry.getStringAttribute(xml::override)
        && entry.getBoolAttribute(xml::enabled, false))
        map.removeChildElement(&entry, true);
}

} // namespace

std::unique_ptr<juce::XmlElement> UserHardwareNames::read_() const
{
    const juce::String value = settings_.getValue(settingsKey);
    if (value.isEmpty())
        return nullptr;
    return Utility::parse_xml_text(value.toStdString());
}

void UserHardwareNames::store_(const juce::XmlElement* map)
{
    if (map != nullptr)
        settings_.setValue(settingsKey, map);
    else
        settings_.setValue(settingsKey, juce::var(juce::String()));
    settings_.saveIfNeeded();
}

UserHardwareNames::Entry UserHardwareNames::get(const std::string& defaultName) const
{
    const auto map = read_();
    const juce::XmlElement* entry = map != nullptr ? entryFor(*map, defaultName) : nullptr;
    if (entry == nullptr)
        return { defaultName, true };
    return { entry->getStringAttribute(xml::override).toStdString(), entry->getBoolAttribute(xml::enabled, true) };
}

void UserHardwareNames::setName(const std::string& defaultName, const std::string& name)
{
    auto map = read_();
    if (map == nullptr)
        map = std::make_unique<juce::XmlElement>(settingsKey);
    if (auto* entry = entryFor(*map, defaultName))
    {
        entry->setAttribute(xml::override, text(name));
        dropIfDefault(*map, *entry);
    }
    else
    {
        auto* added = map->createNewChildElement(xml::hwIoNameMapping);
        added->setAttribute(xml::original, text(defaultName));
        added->setAttribute(xml::override, text(name));
        added->setAttribute(xml::enabled, 1);
    }
    store_(map.get());
}

void UserHardwareNames::setEnabled(const std::string& defaultName, bool enabled)
{
    auto map = read_();
    if (map == nullptr)
        map = std::make_unique<juce::XmlElement>(settingsKey);
    if (auto* entry = entryFor(*map, defaultName))
    {
        entry->setAttribute(xml::enabled, enabled ? 1 : 0);
        dropIfDefault(*map, *entry);
    }
    else
    {
        auto* added = map->createNewChildElement(xml::hwIoNameMapping);
        added->setAttribute(xml::original, text(defaultName));
        added->setAttribute(xml::override, text(defaultName));
        added->setAttribute(xml::enabled, enabled ? 1 : 0);
    }
    store_(map.get());
}

void UserHardwareNames::forget(const std::string& defaultName)
{
    auto map = read_();
    if (map == nullptr)
    {
        store_(nullptr);
        return;
    }
    if (auto* entry = entryFor(*map, defaultName))
        map->removeChildElement(entry, true);
    store_(map.get());
}

} // namespace Audio
