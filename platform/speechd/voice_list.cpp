/*
 * Turns the service's text reply into a list of voices in reply order, giving each one the module
 * name passed in. Lines without the data prefix, entries with no name and entries that only add a
 * variant to a voice are skipped.
 */
#include "platform/speechd/voice_list.h"

std::vector<SystemVoice> ParseSynthesisVoices(const std::string& module, const std::string& reply) {
    std::vector<SystemVoice> voices;
    size_t at = 0;
    while (at < reply.size()) {
        size_t end = reply.find('\n', at);
        if (end == std::string::npos) end = reply.size();
        std::string line = reply.substr(at, end - at);
        // Moves on before any `continue`, so a skipped line cannot stall the loop.
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Data lines carry a dash after the code; the closing "249 OK ..." line a blank.
        if (line.size() < 4 || line.compare(0, 4, "249-") != 0) continue;
        line.erase(0, 4);
        const size_t tab1 = line.find('\t');
        const std::string name = line.substr(0, tab1);
        if (name.empty()) continue;
        std::string language, variant;
        if (tab1 != std::string::npos) {
            const size_t tab2 = line.find('\t', tab1 + 1);
            language = line.substr(tab1 + 1,
                                   tab2 == std::string::npos ? std::string::npos : tab2 - tab1 - 1);
            if (tab2 != std::string::npos) variant = line.substr(tab2 + 1);
        }
        // "English+Annie" with variant "Annie" is dropped: 13 > 5, and from position 7 the name
        // reads "+Annie". The size test keeps that subtraction from wrapping.
        if (!variant.empty() && variant != "none" && name.size() > variant.size() &&
            name.compare(name.size() - variant.size() - 1, std::string::npos, "+" + variant) == 0)
            continue;
        voices.push_back({module, name, language});
    }
    return voices;
}
