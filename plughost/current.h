// The one way plughost holds "the request in progress" of a kind: the export
// whose fileID a plug-in may pass to output, the stream of the fnLoad or
// fnSave being served, the wireframe or mesh being collected, the plug-in
// call running, the scene the services answer from. The host's callbacks
// carry no context of plughost's, so they find it here.
#pragma once

// Makes one T current for the length of a scope and puts the previous one
// back when the scope ends, also when it ends by an exception, so that no
// callback reaches a request that is over.
template <typename T>
class CCurrent {
public:
    explicit CCurrent(T &current) : m_outer(s_current) { s_current = &current; }
    ~CCurrent() { s_current = m_outer; }
    CCurrent(const CCurrent &) = delete;
    CCurrent &operator=(const CCurrent &) = delete;

    // The T in progress; null when there is none.
    static T *Get() { return s_current; }

private:
    T *m_outer;
    static inline T *s_current = nullptr;
};
