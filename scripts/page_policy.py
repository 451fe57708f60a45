#!/usr/bin/env python3
"""Fills in the page's Content-Security-Policy: the SHA-256 of its one
inline <style> and its one inline <script> (its first script, head.js), as the
policy names them, in place of @STYLE_HASH@ and @LOADER_HASH@.
  scripts/page_policy.py PAGE    rewrites PAGE (index.html) in place"""
import base64
import hashlib
import re
import sys


def digest(text):
    """The policy's name for an inline element whose text is text."""
    return "sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode("ascii")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: scripts/page_policy.py PAGE")
    page = sys.argv[1]
    with open(page, encoding="utf-8") as f:
        html = f.read()
    styles = re.findall(r"<style>(.*?)</style>", html, re.S)
    scripts = re.findall(r"<script>(.*?)</script>", html, re.S)
    if len(styles) != 1 or len(scripts) != 1:
        sys.exit(f"page_policy: {page} should hold one inline style and one inline script, "
                 f"not {len(styles)} and {len(scripts)}")
    html = html.replace("@STYLE_HASH@", digest(styles[0])).replace("@LOADER_HASH@", digest(scripts[0]))
    with open(page, "w", encoding="utf-8") as f:
        f.write(html)


if __name__ == "__main__":
    main()
