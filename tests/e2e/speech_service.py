"""A speech service of its own for the voice's tests: it speaks the protocol of
speech-dispatcher (SSIP) on a Unix socket, as far as a client that only says text needs, and
keeps every text it was asked to say."""

import os
import socket
import threading
import time


class SpeechService:
    def __init__(self, directory):
        self.path = os.path.join(directory, "speechd.sock")
        self.address = f"unix_socket:{self.path}"
        self.said = []
        self.lock = threading.Lock()
        self.server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.server.bind(self.path)
        self.server.listen(4)
        threading.Thread(target=self._accept, daemon=True).start()

    def close(self):
        self.server.close()

    def wait_for(self, text, timeout=5):
        """Until `text` has been said; all that was said by then."""
        ends = time.monotonic() + timeout
        while time.monotonic() < ends:
            with self.lock:
                if text in self.said:
                    return list(self.said)
            time.sleep(0.02)
        raise AssertionError(f"{text!r} was not said; said: {self.said}")

    def _accept(self):
        while True:
            try:
                client, _ = self.server.accept()
            except OSError:
                return
            threading.Thread(target=self._serve, args=(client,), daemon=True).start()

    def _serve(self, client):
        pending, text = b"", None
        with client:
            while chunk := client.recv(4096):
                pending += chunk
                while b"\r\n" in pending:
                    line, pending = pending.split(b"\r\n", 1)
                    line = line.decode("utf-8", "replace")
                    if text is not None:  # a text to say, ended by a line of one dot
                        if line == ".":
                            with self.lock:
                                self.said.append("\n".join(text))
                            text = None
                            client.sendall(b"225-1\r\n225 OK MESSAGE QUEUED\r\n")
                        else:
                            text.append(line[1:] if line.startswith("..") else line)
                    elif line.upper() == "SPEAK":
                        text = []
                        client.sendall(b"230 OK RECEIVING DATA\r\n")
                    elif line.upper() == "QUIT":
                        client.sendall(b"231 HAPPY HACKING\r\n")
                        return
                    else:
                        client.sendall(b"200 OK\r\n")
