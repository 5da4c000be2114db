echo "from powershell"
