#pragma once

// The embedded browser of the banner and news pages. All views share one profile, so the
// browser state (cookies, cache) lives in one place. With VOLTARI_NO_WEBENGINE=1 a view is a
// plain placeholder that only records what it was asked to load (tests that need no pages).

#include <QUrl>
#include <QWidget>

class QWebEngineProfile;
class QWebEngineView;

namespace voltari {

class BrowserView : public QWidget {
    Q_OBJECT

public:
    explicit BrowserView(QWidget *parent = nullptr);
    ~BrowserView() override;

    // Navigates to url; the last requested address is kept either way.
    void setUrl(const QUrl &url);
    QUrl url() const { return m_url; }

    bool isPlaceholder() const { return m_view == nullptr; }
    // True once the last navigation finished successfully.
    bool pageLoaded() const { return m_loaded; }
    QWebEngineView *engineView() const { return m_view; }

    // Whether views are placeholders (VOLTARI_NO_WEBENGINE=1).
    static bool webEngineDisabled();
    // The shared profile: persistent under VOLTARI_BROWSER_DIR when set, else in the user's
    // data folder. Created on first use.
    static QWebEngineProfile *profile();
    // The shared profile when one has been made, else null (no page was ever opened).
    static QWebEngineProfile *existingProfile();
    // The folder of the browser state: cookies under "storage", the HTTP cache under "cache".
    static QString stateFolder();
    // Ends every page and then the profile, so no browser helper process outlives the
    // client. Views turn into placeholders; a later view starts a fresh profile.
    static void shutDownAll();

Q_SIGNALS:
    void loadFinished(bool ok);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void dropEngine();

    QWebEngineView *m_view = nullptr;
    QUrl m_url;
    bool m_loaded = false;
};

} // namespace voltari
