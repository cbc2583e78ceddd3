/*
 * Plays the application's side of a PAM conversation from a script. PAM calls the static converse,
 * which finds the object through appdata_ptr and hands each message to reply; that files it as a
 * probe report or a recorded message and, for a prompt, takes the next answer queued for its
 * style.
 */
#include "scripted_conversation.h"

#include <cstdlib>
#include <cstring>

ScriptedConversation::ScriptedConversation()
{
    m_conv.conv = &ScriptedConversation::converse;
    // PAM keeps this address, so the object must outlive the PAM handle and must not move.
    m_conv.appdata_ptr = this;
}

void ScriptedConversation::answer(int style, const std::string& text)
{
    m_answers[style].push_back(text);
}

void ScriptedConversation::onPrompt(std::function<void(const ConversationMessage&)> hook)
{
    m_hook = std::move(hook);
}

std::vector<std::string> ScriptedConversation::textsOf(int style) const
{
    std::vector<std::string> texts;
    for (const ConversationMessage& m : m_messages) {
        if (m.style == style) {
            texts.push_back(m.text);
        }
    }
    return texts;
}

std::vector<std::string> ScriptedConversation::prompts() const
{
    std::vector<std::string> texts;
    for (const ConversationMessage& m : m_messages) {
        if (m.style == PAM_PROMPT_ECHO_OFF || m.style == PAM_PROMPT_ECHO_ON) {
            texts.push_back(m.text);
        }
    }
    return texts;
}

int ScriptedConversation::reply(const pam_message& message, pam_response& response)
{
    const std::string text = message.msg != nullptr ? message.msg : "";
    dvprobe::ProbeReport report;
    if (message.msg_style == PAM_TEXT_INFO && dvprobe::decode(text, report)) {
        m_reports.push_back(report);
        return PAM_SUCCESS;
    }
    const ConversationMessage recorded { message.msg_style, text };
    m_messages.push_back(recorded);
    if (message.msg_style != PAM_PROMPT_ECHO_OFF && message.msg_style != PAM_PROMPT_ECHO_ON) {
        return PAM_SUCCESS;
    }
    if (m_hook) {
        // The hook runs before the queue is examined, so it can still add the answer to this very
        // prompt.
        m_hook(recorded);
    }
    std::deque<std::string>& queue = m_answers[message.msg_style];
    if (queue.empty()) {
        return PAM_CONV_ERR;
    }
    // The receiver of a response releases it with free, so the text must come from malloc, as
    // strdup's does.
    response.resp = strdup(queue.front().c_str());
    queue.pop_front();
    return response.resp != nullptr ? PAM_SUCCESS : PAM_BUF_ERR;
}

int ScriptedConversation::converse(int count, const pam_message** messages, pam_response** responses, void* self)
{
    auto* conversation = static_cast<ScriptedConversation*>(self);
    // Zeroed entries give messages without an answer a null resp and let the error path free the
    // whole array, including replies never reached.
    auto* replies = static_cast<pam_response*>(std::calloc(count, sizeof(pam_response)));
    if (replies == nullptr) {
        return PAM_BUF_ERR;
    }
    for (int i = 0; i < count; ++i) {
        const int rc = conversation->reply(*messages[i], replies[i]);
        if (rc != PAM_SUCCESS) {
            for (int j = 0; j < count; ++j) {
                std::free(replies[j].resp);
            }
            std::free(replies);
            return rc;
        }
    }
    *responses = replies;
    return PAM_SUCCESS;
}
