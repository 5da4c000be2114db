# Starts a child, tells the test both process ids on the Desktop, and waits for the child forever.
sleep 100000 &
echo "$$ $!" >"$HOME/Desktop/pids.part"
mv "$HOME/Desktop/pids.part" "$HOME/Desktop/pids"
wait
