// Service messages: any bytes are either refused by the decoder or give an object that the checker
// answers with a known code, and that encodes and decodes back to itself.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/net/Protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Net::Object message;
    std::string error;
    if (!Net::decodeMessage(text, Net::requestLimits(), message, error)) {
        if (error.empty() || !message.empty()) std::abort();
        Net::peekId(text);
        return 0;
    }
    Net::Object again;
    if (!Net::decodeMessage(Net::encodeMessage(message), Net::requestLimits(), again, error) || again != message)
        std::abort();
    Net::Request r;
    const int code = Net::validateRequest(message, r, error);
    if (code != Net::kOk && code != Net::kBadRequest && code != Net::kUnknownOp && code != Net::kTooLarge) std::abort();
    if (code == Net::kOk && (r.op.empty() || r.id < 1)) std::abort();
    if (code != Net::kOk && error.empty()) std::abort();
    return 0;
}
