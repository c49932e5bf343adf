// A VST2 effect that checks the order in which its host calls it: audio only
// while resumed, resume and suspend in turn, the rate and block size only
// while suspended, no close while resumed. It asks for the host's rate while
// it is being made. Each call of interest, and each
// breach as "VIOLATION <what>", is appended to the file named by
// VYR_ORDER_LOG as "<instance> <event>" lines; a breach is also printed as a
// plug-in's own assertion would be. The audio passes through unchanged.
#include <pluginterfaces/vst2.x/aeffectx.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

constexpr int channels = 2;
constexpr char stateText[] = "order-checker-state";

std::mutex logMutex;
int instanceCount = 0;

struct Checker
{
    AEffect effect {};
    audioMasterCallback host = nullptr;
    int number = 0;
    bool resumed = false;
    bool closed = false;

    void log(const std::string& line) const
    {
        const std::lock_guard lock(logMutex);
        if (const char* path = std::getenv("VYR_ORDER_LOG"))
            if (FILE* file = std::fopen(path, "a"))
            {
                std::fprintf(file, "%d %s\n", number, line.c_str());
                std::fclose(file);
            }
    }

    void require(bool held, const char* what) const
    {
        if (held)
            return;
        std::fprintf(stderr, "assertion failure: \"%s\" in the order checker\n", what);
        log(std::string("VIOLATION ") + what);
    }
};

Checker& of(AEffect* effect)
{
    return *static_cast<Checker*>(effect->object);
}

VstIntPtr dispatch(AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    Checker& c = of(effect);
    c.require(!c.closed, "called after close");
    switch (opcode)
    {
    case effOpen:
        c.log("open");
        return 0;
    case effClose:
        c.require(!c.resumed, "close while resumed");
        c.log("close");
        c.closed = true;
        delete &c;
        return 0;
    case effSetSampleRate:
        c.require(!c.resumed, "sample rate set while resumed");
        c.log("rate " + std::to_string(static_cast<long>(opt)));
        return 0;
    case effSetBlockSize:
        c.require(!c.resumed, "block size set while resumed");
        c.log("block " + std::to_string(static_cast<long>(value)));
        return 0;
    case effMainsChanged:
        c.require(value != 0 ? !c.resumed : c.resumed, value != 0 ? "resume while resumed" : "suspend while suspended");
        c.resumed = value != 0;
        c.log(c.resumed ? "resume" : "suspend");
        return 0;
    case effGetChunk:
        c.log("get state");
        *static_cast<void**>(ptr) = const_cast<char*>(stateText);
        return static_cast<VstIntPtr>(sizeof stateText);
    case effSetChunk:
        c.log("set state " + std::string(static_cast<const char*>(ptr), static_cast<std::size_t>(value)));
        return 0;
    case effGetPlugCategory:
        return 1; // an effect
    case effGetEffectName:
    case effGetProductString:
        std::strcpy(static_cast<char*>(ptr), "Order Checker");
        return 1;
    case effGetVendorString:
        std::strcpy(static_cast<char*>(ptr), "Brevant tests");
        return 1;
    case effGetVstVersion:
        return 2400;
    default:
        (void) index;
        return 0;
    }
}

void processReplacing(AEffect* effect, float** inputs, float** outputs, int frames)
{
    Checker& c = of(effect);
    if (!c.resumed)
        c.require(false, "audio processed while suspended");
    for (int channel = 0; channel < channels; ++channel)
        if (inputs[channel] != outputs[channel])
            std::memcpy(outputs[channel], inputs[channel], sizeof(float) * static_cast<std::size_t>(frames));
}

void setParameter(AEffect*, int, float) {}
float getParameter(AEffect*, int) { return 0.5f; }

} // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host)
{
    auto* c = new Checker;
    c->host = host;
    {
        const std::lock_guard lock(logMutex);
        c->number = ++instanceCount;
    }
    AEffect& e = c->effect;
    e.magic = kEffectMagic;
    e.dispatcher = dispatch;
    e.setParameter = setParameter;
    e.getParameter = getParameter;
    e.processReplacing = processReplacing;
    e.numPrograms = 1;
    e.numParams = 1;
    e.numInputs = channels;
    e.numOutputs = channels;
    e.flags = effFlagsCanReplacing | effFlagsProgramChunks;
    e.object = c;
    e.uniqueID = 0x56724f63; // 'VrOc'
    e.version = 1;
    c->log("created");
    // As DPF plug-ins do, it asks for the host's rate while it is being made.
    c->log("host rate " + std::to_string(host(nullptr, audioMasterGetSampleRate, 0, 0, nullptr, 0.0f)));
    return &e;
}
