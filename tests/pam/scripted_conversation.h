#pragma once

#include "probe/probe_protocol.h"

#include <security/pam_appl.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

// One message the modules sent through the conversation.
struct ConversationMessage
{
    int style = 0;
    std::string text;
};

// A PAM conversation for tests: answers prompts from a script kept per
// prompt style, records every message, and collects the probe module's
// reports apart from the other messages. A prompt without a scripted answer
// gets no answer at all (PAM_CONV_ERR).
class ScriptedConversation
{
public:
    ScriptedConversation();

    // Queue an answer for the next prompt of this style
    // (PAM_PROMPT_ECHO_OFF or PAM_PROMPT_ECHO_ON).
    void answer(int style, const std::string& text);
    // Runs before the answer to each prompt is taken (e.g. to pull a token
    // while the PIN is asked for).
    void onPrompt(std::function<void(const ConversationMessage&)> hook);

    const std::vector<ConversationMessage>& messages() const { return m_messages; }
    std::vector<std::string> textsOf(int style) const;
    std::vector<std::string> prompts() const;
    const std::vector<dvprobe::ProbeReport>& probeReports() const { return m_reports; }

    const pam_conv* conv() const { return &m_conv; }

private:
    static int converse(int count, const pam_message** messages, pam_response** responses, void* self);
    int reply(const pam_message& message, pam_response& response);

    pam_conv m_conv;
    std::map<int, std::deque<std::string>> m_answers;
    std::function<void(const ConversationMessage&)> m_hook;
    std::vector<ConversationMessage> m_messages;
    std::vector<dvprobe::ProbeReport> m_reports;
};
