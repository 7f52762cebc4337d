#!/usr/bin/env python3
"""Plays the user's web browser for a sign-in: loads the page it is given, follows no redirect,
and hands the redirect's address to the desktop (gio open), as a browser does with a scheme it
does not know. Writes what it did to $FAKE_BROWSER_LOG when set."""
import os
import subprocess
import sys
import urllib.error
import urllib.request


class Keep(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args, **kwargs):
        return None


def log(text):
    path = os.environ.get("FAKE_BROWSER_LOG")
    if path:
        with open(path, "a", encoding="utf-8") as out:
            out.write(text + "\n")


def main():
    url = sys.argv[1]
    log("opened " + url.split("?")[0])
    opener = urllib.request.build_opener(Keep)
    try:
        opener.open(url, timeout=10)
        log("no redirect")
        return 1
    except urllib.error.HTTPError as error:
        location = error.headers.get("Location")
        if error.code not in (301, 302, 303, 307) or not location:
            log("answer %d" % error.code)
            return 1
    log("redirected to " + location.split(":")[0])
    return subprocess.call(["gio", "open", location])


if __name__ == "__main__":
    sys.exit(main())
