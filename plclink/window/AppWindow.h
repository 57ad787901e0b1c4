// The application's one instance of a window that it makes when first asked for: deleted by a post
// routine, so while the application object still exists.
#pragma once
#include <QCoreApplication>

namespace plclink::app {

// made: called once with the new window, before anyone else sees it.
template <typename Window>
Window& appWindow(void (*made)(Window&) = nullptr)
{
    static Window* window = nullptr;
    if (!window) {
        window = new Window;
        if (made)
            made(*window);
        qAddPostRoutine(+[] {
            delete window;
            window = nullptr;
        });
    }
    return *window;
}

} // namespace plclink::app
